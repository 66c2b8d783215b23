#pragma once

#include "3d/CameraBackgroundDepthBrush.h"

namespace gx {

// Fills the colour buffer with one colour (blended by its alpha) and the depth buffer
// with one depth.
class CameraBackgroundColorBrush : public CameraBackgroundDepthBrush {
public:
    // Autoreleased; null when init fails.
    static CameraBackgroundColorBrush* create(const Color4F& color, float depth);

    CameraBackgroundColorBrush() = default;
    ~CameraBackgroundColorBrush() override = default;

    BrushType getBrushType() const override { return BrushType::COLOR; }
    void drawBackground(Camera* camera) override;
    // Set up again, the brush keeps its colour.
    bool init() override;

    void setColor(const Color4F& color);

protected:
    // Opaque black, as the quad is before a colour is set.
    Color4F _color{0.0f, 0.0f, 0.0f, 1.0f};
};

} // namespace gx
