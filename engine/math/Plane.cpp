/*
 * Scales a plane's normal to unit length and its distance by the same factor.
 */
#include "math/Plane.h"

#include <cmath>

namespace gx {

void Plane::setNormalAndDistance(const Vec3& normal, float distance) {
    const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    // The negated test also sends a NaN length here.
    if (!(length > 0.0f)) {
        _normal = Vec3(0.0f, 0.0f, 0.0f);
        _distance = 0.0f;
        return;
    }
    const float k = 1.0f / length;
    _normal = Vec3(normal.x * k, normal.y * k, normal.z * k);
    _distance = distance * k;
}

} // namespace gx
