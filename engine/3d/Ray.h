#pragma once

#include "math/Vec3.h"

namespace gx {

class Mat4;
class OBB;
struct AABB;

// A half-line for picking: an origin and a direction kept at unit length.
class Ray {
public:
    // From the origin along +z.
    Ray() = default;
    Ray(const Vec3& origin, const Vec3& direction) { set(origin, direction); }

    void set(const Vec3& origin, const Vec3& direction);
    // An origin strictly inside the box hits without writing the distance; otherwise the
    // nearest face hit is stored (0 when none). The distance may be null.
    bool intersects(const AABB& box, float* distance = nullptr) const;
    // Tested in the box's own frame; the distance is measured along the ray in that frame.
    bool intersects(const OBB& box, float* distance = nullptr) const;
    // The origin as a point, the direction as a vector, normalised again.
    void transform(const Mat4& matrix);

    Vec3 _origin{0.0f, 0.0f, 0.0f};
    Vec3 _direction{0.0f, 0.0f, 1.0f};
};

} // namespace gx
