#pragma once

namespace gx {

// A point or direction in 3D. A plain value type.
struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vec3() = default;
    Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}

    void set(const Vec3& other) { *this = other; }

    // From 0xRRGGBB, each byte divided by 255; the top byte is ignored.
    static Vec3 fromColor(unsigned int color);

    float length() const;
    float dot(const Vec3& other) const;
    static float dot(const Vec3& a, const Vec3& b);

    // Right-handed cross product; the member form replaces this vector, the static form writes dst,
    // which may be a or b.
    void cross(const Vec3& other);
    static void cross(const Vec3& a, const Vec3& b, Vec3* dst);

    // Same rule as Vec2::normalize.
    void normalize();
    Vec3 getNormalized() const;

    // dst = a − b per component.
    static void subtract(const Vec3& a, const Vec3& b, Vec3* dst);
};

} // namespace gx
