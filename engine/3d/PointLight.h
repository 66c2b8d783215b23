#pragma once

#include "3d/BaseLight.h"

namespace gx {

// Light from a point, reaching as far as its range.
class PointLight : public BaseLight {
public:
    // Autoreleased.
    static PointLight* create(const Vec3& position, const Color3B& color, float range);

    LightType getLightType() const override { return LightType::POINT; }

    float getRange() const { return _range; }
    void setRange(float range) { _range = range; }

    PointLight() = default;
    ~PointLight() override = default;

protected:
    float _range = 0.0f;
};

} // namespace gx
