/*
 * Creates a point light with its position, colour and range set, and autoreleases it, so whoever
 * keeps it must retain it.
 */
#include "3d/PointLight.h"

namespace gx {

PointLight* PointLight::create(const Vec3& position, const Color3B& color, float range) {
    auto* light = new PointLight();
    light->setPosition3D(position);
    light->setColor(color);
    light->_range = range;
    light->autorelease();
    return light;
}

} // namespace gx
