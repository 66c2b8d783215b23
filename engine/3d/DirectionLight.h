#pragma once

#include "3d/BaseLight.h"

namespace gx {

// Parallel light along a direction, from infinitely far away.
class DirectionLight : public BaseLight {
public:
    // Autoreleased.
    static DirectionLight* create(const Vec3& direction, const Color3B& color);

    LightType getLightType() const override { return LightType::DIRECTIONAL; }

    void setDirection(const Vec3& direction) { setRotationFromDirection(direction); }
    // In the parent's space.
    Vec3 getDirection() const { return directionInParent(); }
    Vec3 getDirectionInWorld() const { return directionInWorld(); }

    DirectionLight() = default;
    ~DirectionLight() override = default;
};

} // namespace gx
