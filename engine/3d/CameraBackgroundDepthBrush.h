#pragma once

#include "3d/CameraBackgroundBrush.h"
#include "renderer/VertexTypes.h"

namespace gx {

// Fills the depth buffer with one depth, leaving the colour buffer as it is; the GL depth
// and mask state is put back afterwards. Depth alone is a clear, not a draw; the colour
// brush below draws a full-screen quad.
class CameraBackgroundDepthBrush : public CameraBackgroundBrush {
public:
    // Autoreleased; null when init fails.
    static CameraBackgroundDepthBrush* create(float depth);

    CameraBackgroundDepthBrush() = default;
    ~CameraBackgroundDepthBrush() override;

    BrushType getBrushType() const override { return BrushType::DEPTH; }
    void drawBackground(Camera* camera) override;
    // The clearing program, the quad and its buffers.
    bool init() override;

    // In clip space, -1 near to 1 far.
    void setDepth(float depth) { _depth = depth; }

protected:
    void clearDepth() const;

    float _depth = 0.0f;
    // Whether the quad writes colour too.
    bool _clearColor = false;
    // Top-left, bottom-left, top-right, bottom-right.
    V3F_C4B_T2F _quad[4];
    unsigned _vertexBuffer = 0;
    unsigned _indexBuffer = 0;
};

} // namespace gx
