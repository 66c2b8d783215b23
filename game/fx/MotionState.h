#pragma once

namespace gx {
namespace fx {

// The values an effect layer's motions write and its drawables read, with one change flag
// per group; a drawable clears a flag once it has applied the change.
struct MotionState {
    float alphaOffset = 0.0f;
    float uOffset = 0.0f;
    float vOffset = 0.0f;
    float maskUOffset = 0.0f;
    float maskVOffset = 0.0f;
    float uvScaleU = 0.0f;
    float uvScaleV = 0.0f;
    float maskUVScaleU = 0.0f;
    float maskUVScaleV = 0.0f;
    float textureRotationOffset = 0.0f;
    float maskRotationOffset = 0.0f;
    float circumference = 1.0f;
    float upRadiusOffset = 0.0f;
    float downRadiusOffset = 0.0f;

    bool colorChanged = false;
    bool textureChanged = false;
    bool maskChanged = false;
    bool shapeChanged = false;
};

} // namespace fx
} // namespace gx
