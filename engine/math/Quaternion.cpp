#include "math/Quaternion.h"

#include <cmath>

#include "math/Vec3.h"

namespace gx {

Quaternion::Quaternion(const Vec3& axis, float angle) {
    const Vec3 n = axis.getNormalized();
    const float half = angle * 0.5f;
    const float s = std::sin(half);
    x = n.x * s;
    y = n.y * s;
    z = n.z * s;
    w = std::cos(half);
}

} // namespace gx
