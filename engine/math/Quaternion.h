#pragma once

namespace gx {

struct Vec3;

// A rotation as four floats; (0, 0, 0, 1) is no rotation.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    Quaternion() = default;
    Quaternion(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
    // The rotation of angle radians about axis (normalised first): (axis·sin(angle/2), cos(angle/2)).
    Quaternion(const Vec3& axis, float angle);
};

} // namespace gx
