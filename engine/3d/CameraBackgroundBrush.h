#pragma once

#include "base/Ref.h"

namespace gx {

class Camera;

// Prepares a camera's viewport before the scene is drawn through it. The plain brush
// leaves the background as it is; depth, colour and sky-box brushes derive from it.
class CameraBackgroundBrush : public Ref {
public:
    enum class BrushType { NONE = 0, DEPTH = 1, COLOR = 2, SKYBOX = 3 };

    // Autoreleased plain brush.
    static CameraBackgroundBrush* createNoneBrush();

    CameraBackgroundBrush() = default;
    ~CameraBackgroundBrush() override = default;

    virtual BrushType getBrushType() const { return BrushType::NONE; }
    virtual void drawBackground(Camera* /*camera*/) {}
    virtual bool isValid() { return true; }
    virtual bool init() { return true; }
};

} // namespace gx
