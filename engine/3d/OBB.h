#pragma once

#include "math/Vec3.h"

namespace gx {

class Mat4;
struct AABB;

// A box with its own orientation, for picking and overlap tests. The extent vectors
// (axis times half size) are what the corners and the overlap test use; every
// constructor and transform keeps them in step with the axes and extents, set does not.
class OBB {
public:
    // Every field zero.
    OBB() = default;
    explicit OBB(const AABB& aabb);
    // Fitted to the points by their principal axes; a null array or a count of 0 or
    // less gives the all-zero box.
    OBB(const Vec3* points, int count);

    void reset();
    // Stores the five values; the extent vectors stay as they were until computeExtAxis.
    void set(const Vec3& center, const Vec3& xAxis, const Vec3& yAxis, const Vec3& zAxis,
             const Vec3& extents);
    void computeExtAxis();

    // Points on a face are inside.
    bool containPoint(const Vec3& point) const;
    // The eight corners: 0..3 on the +Z face (-X+Y, -X-Y, +X-Y, +X+Y), 4..7 on the -Z
    // face (+X+Y, +X-Y, -X-Y, -X+Y).
    void getCorners(Vec3* verts) const;
    // Separating-axis test over the fifteen candidate axes; touching boxes overlap.
    bool intersects(const OBB& box) const;
    // Moves, turns and scales the box by the matrix.
    void transform(const Mat4& mat);

    Vec3 _center;
    Vec3 _xAxis;
    Vec3 _yAxis;
    Vec3 _zAxis;
    Vec3 _extentX;
    Vec3 _extentY;
    Vec3 _extentZ;
    Vec3 _extents;

protected:
    Vec3 getFaceDirection(int index) const;
    Vec3 getEdgeDirection(int index) const;
    // Minimum and maximum of the corners' projections on the axis, scaled by its length.
    void projectInterval(const Vec3& axis, float* min, float* max) const;
};

} // namespace gx
