#pragma once

#include <string>

namespace gx {
class Mat4;
class Renderer;
struct Vec4;

namespace fx {

// One batch key's buffer in an effect's batch renderer: drawables queue into it while the
// effect's children are visited, and the effect draws or resets it after them.
class BatchBufferInterface {
public:
    virtual ~BatchBufferInterface() = default;

    // Allocates for everything reserved.
    virtual void prepare() = 0;
    // Submits this frame's content with the effect's transform and colour.
    virtual void draw(Renderer* renderer, const Mat4& transform, const Vec4& color) = 0;
    // Drops this frame's content.
    virtual void reset() = 0;

    // The effect file and batch key its log lines name.
    void setLabel(const std::string& effectName, int key) {
        _effectName = effectName;
        _key = key;
    }
    int getKey() const { return _key; }

protected:
    std::string _effectName;
    int _key = 0;
};

} // namespace fx
} // namespace gx
