/*
 * Lists a box's eight corners and refits the box around them after a transform.
 */
#include "math/AABB.h"

#include "math/Mat4.h"

namespace gx {

// dst needs room for eight: four at the largest z, then four at the smallest.
void AABB::getCorners(Vec3* dst) const {
    dst[0] = Vec3(_min.x, _max.y, _max.z);
    dst[1] = Vec3(_min.x, _min.y, _max.z);
    dst[2] = Vec3(_max.x, _min.y, _max.z);
    dst[3] = Vec3(_max.x, _max.y, _max.z);
    dst[4] = Vec3(_max.x, _max.y, _min.z);
    dst[5] = Vec3(_max.x, _min.y, _min.z);
    dst[6] = Vec3(_min.x, _min.y, _min.z);
    dst[7] = Vec3(_min.x, _max.y, _min.z);
}

void AABB::transform(const Mat4& mat) {
    Vec3 corners[8];
    getCorners(corners);
    for (Vec3& corner : corners)
        mat.transformPoint(&corner);
    // The old bounds must go first, or the box would also keep covering its former place.
    reset();
    updateMinMax(corners, 8);
}

} // namespace gx
