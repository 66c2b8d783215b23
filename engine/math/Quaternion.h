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

    // Spherical blend from q1 (t = 0) to q2 (t = 1) by a trigonometry-free approximation
    // along the shorter arc; the result is brought back near unit length.
    static void slerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* destination);
};

} // namespace gx
