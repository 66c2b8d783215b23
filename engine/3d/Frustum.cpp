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
    const Vec3& lo = box._min;
    const Vec3& hi = box._max;
    for (const Plane& plane : _planes) {
        const Vec3& n = plane.getNormal();
        // The corner deepest inside this plane: when even it is on the outer side (what
        // sideOf calls POSITIVE_SIDE), the box is outside. Written out, as it runs six
        // times a box.
        const float x = n.x < 0.0f ? hi.x : lo.x;
        const float y = n.y < 0.0f ? hi.y : lo.y;
        const float z = n.z < 0.0f ? hi.z : lo.z;
        if (n.x * x + n.y * y + n.z * z - plane.getDistance() > 0.0f)
            return true;
    }
    return false;
}

} // namespace gx
