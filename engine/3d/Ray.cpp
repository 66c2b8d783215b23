/*
 * Intersects a picking ray with axis-aligned and oriented boxes. The axis-aligned test tries the
 * faces turned towards the origin and keeps the nearest hit; the oriented test moves a copy of the
 * ray into the box's frame and reuses it. Both rely on the direction having unit length, so that
 * the ray parameter is a distance.
 */
#include "3d/Ray.h"

#include "3d/OBB.h"
#include "math/AABB.h"
#include "math/Mat4.h"

namespace gx {

void Ray::set(const Vec3& origin, const Vec3& direction) {
    _origin = origin;
    _direction = direction;
    _direction.normalize();
}

namespace {

// One face: axis a is the face's axis, b and c the two others.
void testFace(const Vec3& origin, const Vec3& direction, const AABB& box, int a, float face, bool* hit,
              float* nearest) {
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    const float lo[3] = {box._min.x, box._min.y, box._min.z};
    const float hi[3] = {box._max.x, box._max.y, box._max.z};
    // Callers pass only faces whose axis has a nonzero direction component, so this never divides
    // by zero.
    const float t = (face - o[a]) / d[a];
    if (!(t >= 0.0f))
        return;
    for (int axis = 0; axis < 3; ++axis) {
        if (axis == a)
            continue;
        // Where the ray meets the face's plane. Points on the face's border count as hits.
        const float p = o[axis] + d[axis] * t;
        if (p < lo[axis] || p > hi[axis])
            return;
    }
    if (!*hit || t < *nearest) {
        *hit = true;
        *nearest = t;
    }
}

} // namespace

bool Ray::intersects(const AABB& box, float* distance) const {
    const Vec3& o = _origin;
    const Vec3& d = _direction;
    if (o.x > box._min.x && o.x < box._max.x && o.y > box._min.y && o.y < box._max.y && o.z > box._min.z &&
        o.z < box._max.z)
        return true;
    bool hit = false;
    float nearest = 0.0f;
    // A face counts only when the origin is on or beyond its side and the ray heads towards it.
    // From (-3, 0, 0) along +x, a box from -1 to 1 is hit at distance 2.
    if (o.x <= box._min.x && d.x > 0.0f)
        testFace(o, d, box, 0, box._min.x, &hit, &nearest);
    if (o.x >= box._max.x && d.x < 0.0f)
        testFace(o, d, box, 0, box._max.x, &hit, &nearest);
    if (o.y <= box._min.y && d.y > 0.0f)
        testFace(o, d, box, 1, box._min.y, &hit, &nearest);
    if (o.y >= box._max.y && d.y < 0.0f)
        testFace(o, d, box, 1, box._max.y, &hit, &nearest);
    if (o.z <= box._min.z && d.z > 0.0f)
        testFace(o, d, box, 2, box._min.z, &hit, &nearest);
    if (o.z >= box._max.z && d.z < 0.0f)
        testFace(o, d, box, 2, box._max.z, &hit, &nearest);
    if (distance)
        *distance = nearest;
    return hit;
}

bool Ray::intersects(const OBB& box, float* distance) const {
    const Vec3& e = box._extents;
    const AABB local(Vec3(-e.x, -e.y, -e.z), e);
    // The axes and centre as columns map box space to world space, so the inverse brings the ray
    // to where the box is centred on the origin and spans -e to e.
    Mat4 frame;
    frame.m[0] = box._xAxis.x;
    frame.m[1] = box._xAxis.y;
    frame.m[2] = box._xAxis.z;
    frame.m[3] = 0.0f;
    frame.m[4] = box._yAxis.x;
    frame.m[5] = box._yAxis.y;
    frame.m[6] = box._yAxis.z;
    frame.m[7] = 0.0f;
    frame.m[8] = box._zAxis.x;
    frame.m[9] = box._zAxis.y;
    frame.m[10] = box._zAxis.z;
    frame.m[11] = 0.0f;
    frame.m[12] = box._center.x;
    frame.m[13] = box._center.y;
    frame.m[14] = box._center.z;
    frame.m[15] = 1.0f;
    Ray inBox = *this;
    inBox.transform(frame.getInversed());
    return inBox.intersects(local, distance);
}

void Ray::transform(const Mat4& matrix) {
    matrix.transformPoint(&_origin);
    matrix.transformVector(&_direction);
    // A scaling matrix changes the direction's length; without this, distances would no longer be
    // in units of the new space.
    _direction.normalize();
}

} // namespace gx
