#pragma once

#include <functional>
#include <vector>

#include "game/fx/BatchBufferInterface.h"

namespace gx {
namespace fx {

// Drawables of a batch key that submit commands of their own: each queues a callback during
// the visit, and the effect's draw runs them in the order they came, once.
class BatchBufferCallbacks : public BatchBufferInterface {
public:
    using Callback = std::function<void(const Vec4& color, const Mat4& transform)>;

    // Before prepare.
    void reserve(int count) { _reserved += count > 0 ? count : 0; }
    void addCallback(Callback callback) { _callbacks.push_back(std::move(callback)); }

    void prepare() override { _callbacks.reserve(static_cast<std::size_t>(_reserved)); }
    void draw(Renderer* renderer, const Mat4& transform, const Vec4& color) override;
    void reset() override { _callbacks.clear(); }

    int getReserved() const { return _reserved; }
    std::size_t getQueued() const { return _callbacks.size(); }

private:
    std::vector<Callback> _callbacks;
    int _reserved = 0;
};

} // namespace fx
} // namespace gx
