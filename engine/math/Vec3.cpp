/*
 * Gives 3D vectors their length, products, unit scaling and colour unpacking; results are computed
 * in full before they are stored, so outputs may be inputs.
 */
#include "math/Vec3.h"

#include <cmath>

#include "math/MathConstants.h"
#include "math/MathUtil.h"

namespace gx {

// 0xFF8000 gives (1, 0.502, 0), since 128 / 255 is about 0.502.
Vec3 Vec3::fromColor(unsigned int color) {
    return Vec3(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f);
}

float Vec3::length() const {
    return std::sqrt(x * x + y * y + z * z);
}

float Vec3::dot(const Vec3& other) const {
    return x * other.x + y * other.y + z * other.z;
}

float Vec3::dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

void Vec3::cross(const Vec3& other) {
    // Passing this as both input and output works because the static form copies its operands
    // first.
    cross(*this, other, this);
}

void Vec3::cross(const Vec3& a, const Vec3& b, Vec3* dst) {
    const float va[3] = {a.x, a.y, a.z};
    const float vb[3] = {b.x, b.y, b.z};
    float r[3];
    MathUtil::crossProduct(va, vb, r);
    *dst = Vec3(r[0], r[1], r[2]);
}

void Vec3::normalize() {
    float n = x * x + y * y + z * z;
    if (n == 1.0f)
        return;
    n = std::sqrt(n);
    // Keeps a zero vector zero instead of multiplying it by an infinite reciprocal.
    if (n < kNormalizeFloor)
        return;
    n = 1.0f / n;
    x *= n;
    y *= n;
    z *= n;
}

Vec3 Vec3::getNormalized() const {
    Vec3 v(*this);
    v.normalize();
    return v;
}

void Vec3::subtract(const Vec3& a, const Vec3& b, Vec3* dst) {
    *dst = Vec3(a.x - b.x, a.y - b.y, a.z - b.z);
}

} // namespace gx
