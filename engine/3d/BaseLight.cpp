/*
 * Keeps a light listed in its scene between enter and exit, and converts between directions and
 * node rotation, with local -Z as forward.
 */
#include "3d/BaseLight.h"

#include "2d/Scene.h"

#include <algorithm>
#include <cmath>

namespace gx {

void BaseLight::onEnter() {
    if (Scene* scene = getScene()) {
        auto& lights = scene->_lights;
        // Checked first because onExit erases one entry only.
        if (std::find(lights.begin(), lights.end(), this) == lights.end())
            lights.push_back(this);
    }
    Node::onEnter();
}

void BaseLight::onExit() {
    if (Scene* scene = getScene()) {
        auto& lights = scene->_lights;
        auto it = std::find(lights.begin(), lights.end(), this);
        if (it != lights.end())
            lights.erase(it);
    }
    Node::onExit();
}

// Yaw and pitch from ratios, so the length is free: (0, -1, -1) gives pitch -45, yaw 0.
void BaseLight::setRotationFromDirection(const Vec3& direction) {
    const float degreesPerRadian = 57.29578f;
    const float rotationY = std::atan2(-direction.x, -direction.z) * degreesPerRadian;
    const float rotationX =
        std::atan2(-direction.y, std::sqrt(direction.x * direction.x + direction.z * direction.z)) *
        -degreesPerRadian;
    setRotation3D(Vec3(rotationX, rotationY, 0.0f));
}

// The negated third column; not normalised, so the node's scale shows in its length.
Vec3 BaseLight::directionInParent() const {
    const Mat4& mat = getNodeToParentTransform();
    return Vec3(-mat.m[8], -mat.m[9], -mat.m[10]);
}

Vec3 BaseLight::directionInWorld() const {
    const Mat4 mat = getNodeToWorldTransform();
    return Vec3(-mat.m[8], -mat.m[9], -mat.m[10]);
}

} // namespace gx
