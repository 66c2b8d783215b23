#pragma once

#include "math/Vec2.h"

namespace gx {
namespace fx {

struct EffectMaterial;
struct MotionState;

// Maps the unit square of a textured effect surface to texture coordinates: the point
// (s, t) samples origin + s × axisU + t × axisV. Combines a material's static texture
// settings, the layer's motion state and a scroll clock.
struct TexCoordTransform {
    Vec2 axisU;
    Vec2 axisV;
    Vec2 origin;
    Vec2 scale;
    Vec2 zoom;
    Vec2 offset;
    float rotation = 0.0f;
    float cosRotation = 1.0f;
    float sinRotation = 0.0f;
    bool scaleOffsetFirst = false;
    float scrollTime = 0.0f;
    Vec2 scrollSpeed;
    Vec2 textureSize;
    bool scrolling = false;

    void reset();
    Vec2 mapPoint(const Vec2& point) const;
    void setUpMain(const EffectMaterial& material, const MotionState* state);
    void setUpMask(const EffectMaterial& material, const MotionState* state);
    void advance(float dt);
    void rebuild();

    // Whether mask records apply scale and offset before the rotation; process-wide.
    static void setMaskScaleOffsetFirst(bool first);
    static bool isMaskScaleOffsetFirst();

private:
    void setRotation(float radians);
};

} // namespace fx
} // namespace gx
