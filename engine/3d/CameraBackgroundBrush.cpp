/*
 * Gives callers one place to make each kind of background brush. The depth, colour and sky-box
 * calls forward to the derived classes, while the plain brush is the base class itself, whose
 * default methods draw nothing.
 */
#include "3d/CameraBackgroundBrush.h"

#include "3d/CameraBackgroundColorBrush.h"
#include "3d/CameraBackgroundDepthBrush.h"
#include "3d/CameraBackgroundSkyBoxBrush.h"
#include "base/RefPtr.h"
#include "renderer/GLProgramState.h"

namespace gx {

CameraBackgroundBrush* CameraBackgroundBrush::createNoneBrush() {
    return createAutoreleased<CameraBackgroundBrush>();
}

CameraBackgroundDepthBrush* CameraBackgroundBrush::createDepthBrush(float depth) {
    return CameraBackgroundDepthBrush::create(depth);
}

CameraBackgroundColorBrush* CameraBackgroundBrush::createColorBrush(const Color4F& color, float depth) {
    return CameraBackgroundColorBrush::create(color, depth);
}

CameraBackgroundSkyBoxBrush*
CameraBackgroundBrush::createSkyboxBrush(const std::string& positiveX, const std::string& negativeX,
                                         const std::string& positiveY, const std::string& negativeY,
                                         const std::string& positiveZ, const std::string& negativeZ) {
    return CameraBackgroundSkyBoxBrush::create(positiveX, negativeX, positiveY, negativeY, positiveZ,
                                               negativeZ);
}

// Gives back the reference held on the program state for derived brushes too, so one that stores a
// state must own a reference to it. It stays null in a plain brush.
CameraBackgroundBrush::~CameraBackgroundBrush() {
    if (_glProgramState)
        _glProgramState->release();
}

} // namespace gx
