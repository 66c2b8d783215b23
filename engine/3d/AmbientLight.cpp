/*
 * Creates a coloured ambient light that a caller must retain to keep.
 */
#include "3d/AmbientLight.h"

namespace gx {

AmbientLight* AmbientLight::create(const Color3B& color) {
    auto* light = new AmbientLight();
    light->setColor(color);
    light->autorelease();
    return light;
}

} // namespace gx
