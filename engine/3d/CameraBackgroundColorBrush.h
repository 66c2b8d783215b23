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
    bool init() override;

    void setColor(const Color4F& color);

protected:
    Color4F _color;
};

} // namespace gx
