#pragma once

#include <cstdint>

#include "base/Types.h"

namespace gx {

// The one object through which every frame reaches OpenGL ES. The Director owns it,
// clears with it at the start of each frame and has it draw what the frame queued.
class Renderer {
public:
    Renderer() = default;
    ~Renderer() = default;

    // Once per new GL view, with its context current. Nothing batches yet, so no GL
    // buffers need making.
    void initGLView() {}

    void setClearColor(const Color4F& clearColor) { _clearColor = clearColor; }
    const Color4F& getClearColor() const { return _clearColor; }

    // Clears colour and depth of the bound frame buffer; depth writes are on only for the clear.
    void clear();
    // On: depth testing with clear depth 1 and less-or-equal; off: no depth testing.
    void setDepthTest(bool enable);
    // Draws and then empties what was queued during the frame.
    void render();

    // Draw statistics of the frame, zeroed by the Director before the scene renders.
    void clearDrawStats() {
        _drawnBatches = 0;
        _drawnVertices = 0;
    }
    std::uint64_t getDrawnBatches() const { return _drawnBatches; }
    std::uint64_t getDrawnVertices() const { return _drawnVertices; }

private:
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    Color4F _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::uint64_t _drawnBatches = 0;
    std::uint64_t _drawnVertices = 0;
};

} // namespace gx
