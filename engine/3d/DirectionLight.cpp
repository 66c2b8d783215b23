/*
 * Builds autoreleased directional lights, keeping the direction as the node's rotation instead of
 * a vector.
 */
#include "3d/DirectionLight.h"

namespace gx {

DirectionLight* DirectionLight::create(const Vec3& direction, const Color3B& color) {
    auto* light = new DirectionLight();
    light->setRotationFromDirection(direction);
    light->setColor(color);
    light->autorelease();
    return light;
}

} // namespace gx
