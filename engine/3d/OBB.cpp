/*
 * Builds oriented boxes from an axis-aligned box or a cloud of points, and answers containment,
 * overlap and transform requests on them. A fitted box takes its axes from the eigenvectors of the
 * points' covariance and its size from the points' spread along those axes. The overlap test goes
 * from the extent vectors to the eight corners, from the corners to face and edge directions, and
 * then to projected intervals. Containment reads the centre, axes and half sizes directly, so
 * after set the two can disagree until computeExtAxis has run.
 */
#include "3d/OBB.h"

#include "math/AABB.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"

#include <cfloat>
#include <cmath>

namespace gx {

namespace {

Vec3 plus(const Vec3& a, const Vec3& b) {
    return Vec3(a.x + b.x, a.y + b.y, a.z + b.z);
}

Vec3 minus(const Vec3& a, const Vec3& b) {
    return Vec3(a.x - b.x, a.y - b.y, a.z - b.z);
}

Vec3 times(const Vec3& a, float s) {
    return Vec3(a.x * s, a.y * s, a.z * s);
}

Vec3 crossOf(const Vec3& a, const Vec3& b) {
    Vec3 out;
    Vec3::cross(a, b, &out);
    return out;
}

// Eigenvectors of a symmetric 3x3 matrix by cyclic Jacobi rotations; the columns of
// vectors are the eigenvectors, in the order the rotations leave them.
void jacobiEigenvectors(float a[3][3], float vectors[3][3]) {
    // The three elements above the diagonal, visited once per sweep. The input matrix is working
    // space: the rotations overwrite it.
    const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    float diagonal[3];
    // The diagonal's changes are summed per sweep and added to its value at the start of that
    // sweep, which loses less to rounding than many small additions.
    float sweepStart[3];
    float sweepUpdate[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            vectors[i][j] = i == j ? 1.0f : 0.0f;
        diagonal[i] = sweepStart[i] = a[i][i];
    }
    for (int sweep = 1; sweep <= 50; ++sweep) {
        const float sum = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
        // Points whose covariance is already diagonal stop here on the first sweep and keep the
        // world axes.
        if (sum < FLT_EPSILON)
            break;
        // The first three sweeps rotate only the larger elements: a sum of 0.9 gives a threshold
        // of 0.02. Later sweeps take whatever is not zero.
        const float threshold = sweep < 4 ? 0.2f * sum / 9.0f : 0.0f;
        for (const auto& pair : pairs) {
            const int p = pair[0];
            const int q = pair[1];
            const float g = 100.0f * std::fabs(a[p][q]);
            // After four sweeps, an element too small to change either diagonal value even at a
            // hundred times its size is set to zero without a rotation.
            if (sweep > 4 && std::fabs(diagonal[p]) + g == std::fabs(diagonal[p]) &&
                std::fabs(diagonal[q]) + g == std::fabs(diagonal[q])) {
                a[p][q] = a[q][p] = 0.0f;
                continue;
            }
            // With a threshold of 0 this still skips exact zeros, which keeps the division by the
            // element below from being 0 / 0.
            if (std::fabs(a[p][q]) <= threshold)
                continue;
            float h = diagonal[q] - diagonal[p];
            float t;
            // t is the tangent of the rotation angle. When the diagonal difference dwarfs the
            // element, the plain quotient is accurate enough and avoids squaring a huge theta.
            if (std::fabs(h) + g == std::fabs(h)) {
                t = a[p][q] / h;
            } else {
                const float theta = 0.5f * h / a[p][q];
                // The smaller of the two possible tangents, so the turn is at most 45 degrees. For
                // diagonal values 2 and 2 with element 1, theta is 0 and t is 1, and the diagonal
                // becomes 1 and 3.
                t = 1.0f / (std::fabs(theta) + std::sqrt(1.0f + theta * theta));
                if (theta < 0.0f)
                    t = -t;
            }
            const float c = 1.0f / std::sqrt(1.0f + t * t);
            const float s = t * c;
            // With tau, c * g - s * h can be written as g - s * (h + g * tau), a small correction
            // to the old value that rounds better.
            const float tau = s / (1.0f + c);
            h = t * a[p][q];
            sweepUpdate[p] -= h;
            sweepUpdate[q] += h;
            diagonal[p] -= h;
            diagonal[q] += h;
            a[p][q] = a[q][p] = 0.0f;
            // The index that is in neither p nor q: for the pair 0, 2 it is 1. Its two elements
            // are the only other off-diagonal ones the rotation changes.
            const int r = 3 - p - q;
            const float gr = a[r][p];
            const float hr = a[r][q];
            a[r][p] = a[p][r] = gr - s * (hr + gr * tau);
            a[r][q] = a[q][r] = hr + s * (gr - hr * tau);
            // The same rotation applied to the columns. Starting from the identity, they stay
            // perpendicular, of unit length and right-handed, up to rounding.
            for (int j = 0; j < 3; ++j) {
                const float gv = vectors[j][p];
                const float hv = vectors[j][q];
                vectors[j][p] = gv - s * (hv + gv * tau);
                vectors[j][q] = hv + s * (gv - hv * tau);
            }
        }
        for (int i = 0; i < 3; ++i) {
            sweepStart[i] += sweepUpdate[i];
            diagonal[i] = sweepStart[i];
            sweepUpdate[i] = 0.0f;
        }
    }
}

} // namespace

OBB::OBB(const AABB& aabb) {
    // For corners (0, 0, 0) and (4, 2, 2) the centre is (2, 1, 1) and the half sizes are (2, 1,
    // 1).
    _center = times(plus(aabb._min, aabb._max), 0.5f);
    _xAxis = Vec3(1.0f, 0.0f, 0.0f);
    _yAxis = Vec3(0.0f, 1.0f, 0.0f);
    _zAxis = Vec3(0.0f, 0.0f, 1.0f);
    _extents = times(minus(aabb._max, aabb._min), 0.5f);
    computeExtAxis();
}

OBB::OBB(const Vec3* points, int count) {
    // Point 0 seeds the ranges below, so there is nothing to fit without points.
    if (points == nullptr || count <= 0)
        return;

    // Sums of the coordinates and of their products, in double because the covariance is a small
    // difference of large sums when the points lie far from the origin.
    double sx = 0, sy = 0, sz = 0, sxx = 0, syy = 0, szz = 0, sxy = 0, sxz = 0, syz = 0;
    for (int i = 0; i < count; ++i) {
        const double x = points[i].x, y = points[i].y, z = points[i].z;
        sx += x;
        sy += y;
        sz += z;
        sxx += x * x;
        syy += y * y;
        szz += z * z;
        sxy += x * y;
        sxz += x * z;
        syz += y * z;
    }
    const double n = static_cast<float>(count);
    // Mean of the products minus the product of the means. For x values 0 and 2: (4 - 2 * 2 / 2) /
    // 2 = 1.
    auto entry = [n](double sab, double sa, double sb) {
        return static_cast<float>((sab - sa * sb / n) / n);
    };
    float covariance[3][3];
    covariance[0][0] = entry(sxx, sx, sx);
    covariance[1][1] = entry(syy, sy, sy);
    covariance[2][2] = entry(szz, sz, sz);
    covariance[0][1] = covariance[1][0] = entry(sxy, sx, sy);
    covariance[0][2] = covariance[2][0] = entry(sxz, sx, sz);
    covariance[1][2] = covariance[2][1] = entry(syz, sy, sz);

    float vectors[3][3];
    jacobiEigenvectors(covariance, vectors);
    // The eigenvectors are columns, so each axis takes one column index and runs over the rows.
    const Vec3 axes[3] = {Vec3(vectors[0][0], vectors[1][0], vectors[2][0]),
                          Vec3(vectors[0][1], vectors[1][1], vectors[2][1]),
                          Vec3(vectors[0][2], vectors[1][2], vectors[2][2])};

    // Range of the points along each axis, measured from the world origin rather than from their
    // mean. A single point gives equal ends, hence zero extents and a centre on the point.
    float low[3];
    float high[3];
    for (int k = 0; k < 3; ++k)
        low[k] = high[k] = points[0].dot(axes[k]);
    for (int i = 1; i < count; ++i) {
        for (int k = 0; k < 3; ++k) {
            const float d = points[i].dot(axes[k]);
            low[k] = std::fmin(low[k], d);
            high[k] = std::fmax(high[k], d);
        }
    }

    _xAxis = axes[0].getNormalized();
    _yAxis = axes[1].getNormalized();
    _zAxis = axes[2].getNormalized();
    // The middle of each range is a coordinate along its axis, so summing axis times middle leads
    // back to world space. This holds because the axes are perpendicular unit vectors, and it
    // needs a centre that starts at zero.
    for (int k = 0; k < 3; ++k)
        _center = plus(_center, times(axes[k], (low[k] + high[k]) * 0.5f));
    _extents = Vec3((high[0] - low[0]) * 0.5f, (high[1] - low[1]) * 0.5f, (high[2] - low[2]) * 0.5f);
    computeExtAxis();
}

void OBB::reset() {
    *this = OBB();
}

void OBB::set(const Vec3& center, const Vec3& xAxis, const Vec3& yAxis, const Vec3& zAxis,
              const Vec3& extents) {
    _center = center;
    _xAxis = xAxis;
    _yAxis = yAxis;
    _zAxis = zAxis;
    _extents = extents;
}

// Must run after any direct change to the axes or _extents, since getCorners reads only the centre
// and these three products.
void OBB::computeExtAxis() {
    _extentX = times(_xAxis, _extents.x);
    _extentY = times(_yAxis, _extents.y);
    _extentZ = times(_zAxis, _extents.z);
}

bool OBB::containPoint(const Vec3& point) const {
    const Vec3 v = minus(point, _center);
    const Vec3* axes[3] = {&_xAxis, &_yAxis, &_zAxis};
    const float extents[3] = {_extents.x, _extents.y, _extents.z};
    for (int k = 0; k < 3; ++k) {
        // Distance from the centre along one axis, comparable with the half size only while the
        // axis has unit length.
        const float d = v.dot(*axes[k]);
        if (d > extents[k] || d < -extents[k])
            return false;
    }
    return true;
}

// getFaceDirection and getEdgeDirection pick corners by number, so the order here cannot change
// without changing them too.
void OBB::getCorners(Vec3* verts) const {
    const Vec3& c = _center;
    const Vec3& x = _extentX;
    const Vec3& y = _extentY;
    const Vec3& z = _extentZ;
    verts[0] = plus(plus(minus(c, x), y), z);
    verts[1] = plus(minus(minus(c, x), y), z);
    verts[2] = plus(minus(plus(c, x), y), z);
    verts[3] = plus(plus(plus(c, x), y), z);
    verts[4] = minus(plus(plus(c, x), y), z);
    verts[5] = minus(minus(plus(c, x), y), z);
    verts[6] = minus(minus(minus(c, x), y), z);
    verts[7] = minus(plus(minus(c, x), y), z);
}

// Crosses two edges that meet at a corner of the face. For right-handed axes, 0 gives +Z, 1 gives
// +X and 2 gives -Y; the sign does not matter to the overlap test.
Vec3 OBB::getFaceDirection(int index) const {
    Vec3 corners[8];
    getCorners(corners);
    Vec3 face;
    switch (index) {
    case 0:
        face = crossOf(minus(corners[2], corners[1]), minus(corners[0], corners[1]));
        break;
    case 1:
        face = crossOf(minus(corners[5], corners[2]), minus(corners[3], corners[2]));
        break;
    case 2:
        face = crossOf(minus(corners[1], corners[2]), minus(corners[5], corners[2]));
        break;
    default:
        return Vec3();
    }
    return face.getNormalized();
}

// Edges leaving corner 6, the -X-Y-Z one: 0 runs along X, 1 along Y and 2 along Z.
Vec3 OBB::getEdgeDirection(int index) const {
    Vec3 corners[8];
    getCorners(corners);
    Vec3 edge;
    switch (index) {
    case 0:
        edge = minus(corners[5], corners[6]);
        break;
    case 1:
        edge = minus(corners[7], corners[6]);
        break;
    case 2:
        edge = minus(corners[1], corners[6]);
        break;
    default:
        return Vec3();
    }
    return edge.getNormalized();
}

void OBB::projectInterval(const Vec3& axis, float* min, float* max) const {
    Vec3 corners[8];
    getCorners(corners);
    // The extra factor is the same for both boxes on a given axis, so it does not affect how their
    // intervals compare.
    const float length = axis.length();
    *min = *max = corners[0].dot(axis) * length;
    for (int i = 1; i < 8; ++i) {
        const float value = corners[i].dot(axis) * length;
        *min = std::fmin(*min, value);
        *max = std::fmax(*max, value);
    }
}

bool OBB::intersects(const OBB& box) const {
    // Slots 0 to 2 hold this box's face directions, 3 to 5 the other's, and 6 to 14 the edge cross
    // products: i = 2, j = 1 lands in 13.
    Vec3 axes[15];
    for (int i = 0; i < 3; ++i) {
        axes[i] = getFaceDirection(i);
        axes[3 + i] = box.getFaceDirection(i);
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            axes[6 + i * 3 + j] = crossOf(getEdgeDirection(i), box.getEdgeDirection(j));

    // One axis with a gap proves the boxes apart. Parallel edges give a zero cross product, on
    // which both boxes project to 0, so that axis never separates them.
    for (const Vec3& axis : axes) {
        float min1, max1, min2, max2;
        projectInterval(axis, &min1, &max1);
        box.projectInterval(axis, &min2, &max2);
        if (max1 < min2 || max2 < min1)
            return false;
    }
    return true;
}

void OBB::transform(const Mat4& mat) {
    mat.transformPoint(&_center);

    // Transformed as vectors, so the translation moves only the centre. Normalising then drops the
    // scale from the axes, and the extents take it from the decomposed matrix instead.
    mat.transformVector(&_xAxis);
    mat.transformVector(&_yAxis);
    mat.transformVector(&_zAxis);
    _xAxis.normalize();
    _yAxis.normalize();
    _zAxis.normalize();

    Vec3 scale;
    Quaternion rotation;
    Vec3 translation;
    mat.decompose(&scale, &rotation, &translation);
    _extents = Vec3(_extents.x * scale.x, _extents.y * scale.y, _extents.z * scale.z);
    computeExtAxis();
}

} // namespace gx
