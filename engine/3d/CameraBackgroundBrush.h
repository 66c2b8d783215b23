#pragma once

#include <string>

#include "base/BindingAnnotations.h"
#include "base/Ref.h"
#include "base/Types.h"

namespace gx {

class Camera;
class CameraBackgroundColorBrush;
class CameraBackgroundDepthBrush;
class CameraBackgroundSkyBoxBrush;
class GLProgramState;

// Prepares a camera's viewport before the scene is drawn through it. The plain brush
// leaves the background as it is; depth, colour and sky-box brushes derive from it.
class CameraBackgroundBrush : public Ref {
public:
    enum class BrushType { NONE = 0, DEPTH = 1, COLOR = 2, SKYBOX = 3 };

    // Autoreleased plain brush.
    static CameraBackgroundBrush* createNoneBrush();
    // Autoreleased; null when the brush's GL objects cannot be made.
    static CameraBackgroundDepthBrush* createDepthBrush(float depth);
    static CameraBackgroundColorBrush* createColorBrush(const Color4F& color, float depth);
    // Faces in the order +x, -x, +y, -y, +z, -z; null when the cube texture cannot be made.
    static CameraBackgroundSkyBoxBrush*
    createSkyboxBrush(const std::string& positiveX, const std::string& negativeX,
                      const std::string& positiveY, const std::string& negativeY,
                      const std::string& positiveZ, const std::string& negativeZ);

    CameraBackgroundBrush() = default;
    ~CameraBackgroundBrush() override;

    virtual BrushType getBrushType() const { return BrushType::NONE; }
    virtual void drawBackground(Camera* /*camera*/) {}
    virtual bool isValid() { return true; }
    GX_SCRIPT_SAFE("sets the brush up again; it keeps its colour and sky")
    virtual bool init() { return true; }

protected:
    GLProgramState* _glProgramState = nullptr; // retained
};

} // namespace gx
