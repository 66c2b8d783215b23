#pragma once

#include "math/Vec3.h"

namespace gx {

// The points p with dot(normal, p) == distance; the normal is kept at unit length.
class Plane {
public:
    enum class PointSide { ON_PLANE = 0, POSITIVE_SIDE = 1, NEGATIVE_SIDE = 2 };

    // Normal (0, 0, 1), distance 0.
    Plane() = default;
    Plane(const Vec3& normal, float distance) { setNormalAndDistance(normal, distance); }

    // Both are divided by the normal's length; a zero normal leaves a zero normal and a
    // distance of 0 instead of non-finite values.
    void setNormalAndDistance(const Vec3& normal, float distance);
    const Vec3& getNormal() const { return _normal; }
    float getDistance() const { return _distance; }
    // POSITIVE_SIDE is the side the normal points to. A difference that is not a number reads as on the
    // plane. Inline: the frustum test calls it six times a box.
    PointSide sideOf(const Vec3& point) const {
        const float difference = _normal.x * point.x + _normal.y * point.y + _normal.z * point.z - _distance;
        if (difference > 0.0f)
            return PointSide::POSITIVE_SIDE;
        if (difference < 0.0f)
            return PointSide::NEGATIVE_SIDE;
        return PointSide::ON_PLANE;
    }

private:
    Vec3 _normal{0.0f, 0.0f, 1.0f};
    float _distance = 0.0f;
};

} // namespace gx
