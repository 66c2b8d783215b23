#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "game/fx/BatchBufferInterface.h"

namespace gx {
namespace fx {

// An effect's deferred drawing: a batch buffer per batch key (the material's "vboType"),
// drawn in ascending key order after the effect's children, so the key decides both what
// is merged and the order in which an effect's parts are submitted. Main thread.
class BatchRenderer {
public:
    BatchRenderer() = default;
    ~BatchRenderer() { clear(); }
    BatchRenderer(const BatchRenderer&) = delete;
    BatchRenderer& operator=(const BatchRenderer&) = delete;

    // The key's buffer, made on first request. Null, with a log line, when the key already
    // holds a buffer of another kind: the data gave one key to two kinds of drawable.
    template <class T> T* getBuffer(int key) {
        const auto found = _buffers.find(key);
        if (found == _buffers.end()) {
            auto made = std::make_unique<T>();
            T* buffer = made.get();
            buffer->setLabel(_effectName, key);
            _buffers.emplace(key, std::move(made));
            return buffer;
        }
        T* buffer = dynamic_cast<T*>(found->second.get());
        if (buffer == nullptr)
            refuseKind(key);
        return buffer;
    }

    void forEach(const std::function<void(BatchBufferInterface*)>& function);
    void draw(Renderer* renderer, const Mat4& transform, const Vec4& color);
    void reset();
    void clear();

    // The effect file the buffers' log lines name.
    void setEffectName(const std::string& name) { _effectName = name; }
    std::size_t getBufferCount() const { return _buffers.size(); }

private:
    void refuseKind(int key) const;

    std::map<int, std::unique_ptr<BatchBufferInterface>> _buffers;
    std::string _effectName;
};

} // namespace fx
} // namespace gx
