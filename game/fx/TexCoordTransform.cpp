/*
 * Builds an affine map from the unit square to texture coordinates. The two set-up methods fill
 * the fields from a material and an optional motion state, then rebuild() sends three corners
 * through mapPoint() and keeps their differences as axes. Later, advance() moves the scroll clock
 * and rebuilds. The process-wide mask order is copied at mask set-up, so changing it reaches only
 * masks set up afterwards.
 */
#include "game/fx/TexCoordTransform.h"

#include <cmath>

#include "game/fx/EffectMaterial.h"
#include "game/fx/MotionState.h"
#include "io/ResourceManager.h"
#include "math/Size.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "director/Director.h"

namespace gx {
namespace fx {

namespace {

bool s_maskScaleOffsetFirst = true;

// A motion-state scale of -1 would divide by zero: it keeps the span as it is.
float inverseOfScale(float scale) {
    // The stored scale is a distance from 1: 0 gives factor 1, 1 gives 0.5 and -0.5 gives 2.
    return scale == -1.0f ? 1.0f : 1.0f / (scale + 1.0f);
}

} // namespace

void TexCoordTransform::setMaskScaleOffsetFirst(bool first) {
    s_maskScaleOffsetFirst = first;
}

bool TexCoordTransform::isMaskScaleOffsetFirst() {
    return s_maskScaleOffsetFirst;
}

void TexCoordTransform::setRotation(float radians) {
    rotation = radians;
    cosRotation = std::cos(radians);
    sinRotation = std::sin(radians);
}

void TexCoordTransform::reset() {
    scale = zoom = Vec2(1.0f, 1.0f);
    offset = Vec2(0.0f, 0.0f);
    setRotation(0.0f);
    scaleOffsetFirst = false;
}

Vec2 TexCoordTransform::mapPoint(const Vec2& point) const {
    // Rotation and zoom turn about the centre of the square, so 0.5 comes off first and returns
    // after them. Scale and offset act either before that return or after it: with scale 2 alone,
    // the point (0.5, 0.5) stays put when they come first and moves to (1, 1) when they come last.
    Vec2 a(point.x - 0.5f, point.y - 0.5f);
    if (scaleOffsetFirst)
        a = Vec2(a.x * scale.x + offset.x, a.y * scale.y + offset.y);
    a = Vec2(cosRotation * a.x - sinRotation * a.y, sinRotation * a.x + cosRotation * a.y);
    a = Vec2(a.x * zoom.x + 0.5f, a.y * zoom.y + 0.5f);
    if (!scaleOffsetFirst)
        a = Vec2(a.x * scale.x + offset.x, a.y * scale.y + offset.y);
    return a;
}

void TexCoordTransform::rebuild() {
    // The horizontal scroll grows with the v speed and the vertical with the u speed; only
    // the fraction counts.
    const float x = std::fmod(scrollTime * scrollSpeed.y * 15.0f / textureSize.x, 1.0f);
    const float y = std::fmod(scrollTime * scrollSpeed.x * 15.0f / textureSize.y, 1.0f);
    // Three corners fix an affine map. The origin is corner (0, 1), so t runs against y: neutral
    // settings give axisU (1, 0) and axisV (0, -1).
    const Vec2 a = mapPoint(Vec2(0.0f, 1.0f));
    const Vec2 b = mapPoint(Vec2(1.0f, 1.0f));
    const Vec2 c = mapPoint(Vec2(0.0f, 0.0f));
    axisU = Vec2(b.x - a.x, b.y - a.y);
    axisV = Vec2(c.x - a.x, c.y - a.y);
    origin = Vec2(a.x + x, a.y + y);
}

void TexCoordTransform::advance(float dt) {
    scrollTime += dt;
    rebuild();
}

void TexCoordTransform::setUpMain(const EffectMaterial& material, const MotionState* state) {
    scale = material.uvScale;
    zoom = state ? Vec2(inverseOfScale(state->uvScaleU), inverseOfScale(state->uvScaleV)) : Vec2(1.0f, 1.0f);
    setRotation(material.uvRotation + (state ? state->textureRotationOffset : 0.0f));
    offset = material.uvOffset;
    if (state) {
        offset.x += state->uOffset;
        offset.y += state->vOffset;
    } else {
        // Only a set-up without a motion state rewinds the scroll; with one, the clock runs on.
        scrollTime = 0.0f;
    }
    scrollSpeed = Vec2(material.uSpeed, material.vSpeed);
    textureSize = Vec2(256.0f, 256.0f);
    Size listed;
    if (!material.texturePath.empty()) {
        if (ResourceManager::getInstance()->getImageSizeCheck(material.texturePath, listed)) {
            textureSize = Vec2(listed.width, listed.height);
        } else if (Director::getInstance()->getOpenGLView() != nullptr) {
            // Only with a GL view: a texture cannot be made without its context.
            Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(material.texturePath);
            if (texture && !texture->isDefaultTexture() && texture->getPixelsWide() > 0 &&
                texture->getPixelsHigh() > 0)
                textureSize = Vec2(static_cast<float>(texture->getPixelsWide()),
                                   static_cast<float>(texture->getPixelsHigh()));
        }
    }
    scrolling = material.uSpeed != 0.0f || material.vSpeed != 0.0f;
    rebuild();
}

void TexCoordTransform::setUpMask(const EffectMaterial& material, const MotionState* state) {
    scale = state ? Vec2(inverseOfScale(state->maskUVScaleU), inverseOfScale(state->maskUVScaleV))
                  : Vec2(1.0f, 1.0f);
    setRotation(material.maskRotation + (state ? state->maskRotationOffset : 0.0f));
    // The material's maskV is subtracted while maskU is added: maskV 0.25 without a state gives
    // -0.25.
    offset = state ? Vec2(material.maskU + state->maskUOffset, state->maskVOffset - material.maskV)
                   : Vec2(material.maskU, -material.maskV);
    zoom = Vec2(1.0f, 1.0f);
    scrollTime = 0.0f;
    scrollSpeed = Vec2(0.0f, 0.0f);
    // Must not be zero even without scrolling: rebuild() divides by it, and 0 / 0 would make the
    // origin NaN.
    textureSize = Vec2(1.0f, 1.0f);
    scrolling = false;
    scaleOffsetFirst = isMaskScaleOffsetFirst();
    rebuild();
}

} // namespace fx
} // namespace gx
