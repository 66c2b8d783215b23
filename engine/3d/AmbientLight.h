#pragma once

#include "3d/BaseLight.h"

namespace gx {

// Light from everywhere at once.
class AmbientLight : public BaseLight {
public:
    // Autoreleased.
    static AmbientLight* create(const Color3B& color);

    LightType getLightType() const override { return LightType::AMBIENT; }

    AmbientLight() = default;
    ~AmbientLight() override = default;
};

} // namespace gx
