#include "3d/Frustum.h"

#include "3d/Camera.h"
#include "math/AABB.h"

namespace gx {

bool Frustum::buildFromCamera(const Camera& camera) {
    _built = true;
    const float* m = camera.getViewProjectionMatrix().m;
    // Rows of the column-major matrix.
    const float r0[4] = {m[0], m[4], m[8], m[12]};
    const float r1[4] = {m[1], m[5], m[9], m[13]};
    const float r2[4] = {m[2], m[6], m[10], m[14]};
    const float r3[4] = {m[3], m[7], m[11], m[15]};
    const float* rows[3] = {r0, r1, r2};
    for (int i = 0; i < 3; ++i) {
        const float* r = rows[i];
        _planes[2 * i].setNormalAndDistance(Vec3(-(r3[0] + r[0]), -(r3[1] + r[1]), -(r3[2] + r[2])),
                                            r3[3] + r[3]);
        _planes[2 * i + 1].setNormalAndDistance(Vec3(-(r3[0] - r[0]), -(r3[1] - r[1]), -(r3[2] - r[2])),
                                                r3[3] - r[3]);
    }
    return true;
}

bool Frustum::isBoxOutside(const AABB& box) const {
    if (!_built)
        return false;
    for (const Plane& plane : _planes) {
        const Vec3& n = plane.getNormal();
        // The corner deepest inside this plane: when even it is outside, the box is.
        const Vec3 corner(n.x < 0.0f ? box._max.x : box._min.x, n.y < 0.0f ? box._max.y : box._min.y,
                          n.z < 0.0f ? box._max.z : box._min.z);
        if (plane.sideOf(corner) == Plane::PointSide::POSITIVE_SIDE)
            return true;
    }
    return false;
}

} // namespace gx
