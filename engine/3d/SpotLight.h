#pragma once

#include "3d/BaseLight.h"

namespace gx {

// A cone of light from a point along a direction: full inside the inner angle, fading
// out to the outer angle, reaching as far as its range.
class SpotLight : public BaseLight {
public:
    // Autoreleased; angles in radians.
    static SpotLight* create(const Vec3& direction, const Vec3& position, const Color3B& color,
                             float innerAngle, float outerAngle, float range);

    LightType getLightType() const override { return LightType::SPOT; }

    void setDirection(const Vec3& direction) { setRotationFromDirection(direction); }
    // In the parent's space.
    Vec3 getDirection() const { return directionInParent(); }
    Vec3 getDirectionInWorld() const { return directionInWorld(); }

    float getRange() const { return _range; }
    void setRange(float range) { _range = range; }
    // Radians; each also stores its cosine, which the shaders use.
    void setInnerAngle(float angle);
    float getInnerAngle() const { return _innerAngle; }
    float getCosInnerAngle() const { return _cosInnerAngle; }
    void setOuterAngle(float angle);
    float getOuterAngle() const { return _outerAngle; }
    float getCosOuterAngle() const { return _cosOuterAngle; }

    SpotLight() = default;
    ~SpotLight() override = default;

protected:
    float _range = 0.0f;
    float _innerAngle = 0.0f;
    float _cosInnerAngle = 0.0f;
    float _outerAngle = 0.0f;
    float _cosOuterAngle = 0.0f;
};

} // namespace gx
