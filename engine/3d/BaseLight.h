#pragma once

#include "2d/Node.h"

namespace gx {

// A light is a scene node: its colour is the node colour, its position and orientation
// the node transform. It is in its scene's light list exactly while the scene runs it.
class BaseLight : public Node {
public:
    enum class LightType { DIRECTIONAL = 0, POINT = 1, SPOT = 2, AMBIENT = 3 };

    virtual LightType getLightType() const = 0;

    float getIntensity() const { return _intensity; }
    void setIntensity(float intensity) { _intensity = intensity; }
    // Meshes are lit by the lights whose flag shares a bit with their light mask.
    unsigned int getLightFlag() const { return _lightFlag; }
    void setLightFlag(unsigned int flag) { _lightFlag = flag; }
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }

    void onEnter() override;
    void onExit() override;

protected:
    BaseLight() = default;
    ~BaseLight() override = default;

    // Turns the node so that its local -Z axis points along the direction.
    void setRotationFromDirection(const Vec3& direction);
    // The local -Z axis in the parent's space, or in world space.
    Vec3 directionInParent() const;
    Vec3 directionInWorld() const;

    float _intensity = 1.0f;
    unsigned int _lightFlag = 1;
    bool _enabled = true;
};

} // namespace gx
