/*
 * Tests the oriented box gx::OBB: fitting it to points, containment, corner numbering, overlap and
 * transformation. A box stores its axes and extents and, besides them, extent vectors that are
 * each axis times its extent; getCorners works from those vectors, so they have to be refreshed
 * after set. Simple cases are compared exactly, while turned boxes and fitted clouds are compared
 * with reference tables within a tolerance.
 */
#include "3d/OBB.h"

#include <gtest/gtest.h>

#include "Vec3Near.h"

#include <cmath>
#include <vector>

#include "math/AABB.h"
#include "math/Mat4.h"

using gx::Vec3;

namespace {

// Plain values for one box, with extents as half lengths along the axes. This struct and the case
// structs below must be declared before OBBReferences.inc, whose tables are built from them.
struct BoxValues {
    Vec3 centre;
    Vec3 axes[3];
    Vec3 extents;
};

struct FitCase {
    std::vector<Vec3> points;
    Vec3 centre;
    Vec3 axes[3];
    Vec3 extents;
};

struct OverlapCase {
    BoxValues first;
    BoxValues second;
    bool intersects;
};

// The matrix is listed in the element order of Mat4::m, since the test copies it index by index.
struct MoveCase {
    BoxValues box;
    float matrix[16];
    BoxValues moved;
};

#include "OBBReferences.inc"

// set leaves the extent vectors alone, so without computeExtAxis the box would keep those it was
// constructed with.
gx::OBB makeBox(const BoxValues& values) {
    gx::OBB box;
    box.set(values.centre, values.axes[0], values.axes[1], values.axes[2], values.extents);
    box.computeExtAxis();
    return box;
}

// Eigenvectors have no fixed sign.
void expectSameLine(const Vec3& actual, const Vec3& expected) {
    // Flips the actual axis when it points the opposite way: (-1, 0, 0) against (1, 0, 0) has dot
    // product -1 and becomes equal. A perpendicular axis has dot product 0, is not flipped and
    // still fails.
    const float sign = actual.dot(expected) < 0.0f ? -1.0f : 1.0f;
    expectVec3Near(Vec3(actual.x * sign, actual.y * sign, actual.z * sign), expected, 2e-4f);
}

void expectExact(const Vec3& actual, const Vec3& expected) {
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

// Each half length is 1, so the box is 2 wide, and two of them touch when their centres are 2
// apart on one axis.
gx::OBB unitBox(const Vec3& centre = Vec3()) {
    return gx::OBB(gx::AABB(Vec3(centre.x - 1, centre.y - 1, centre.z - 1),
                            Vec3(centre.x + 1, centre.y + 1, centre.z + 1)));
}

} // namespace

TEST(OBB, FitsPointCloudsAlongTheirPrincipalAxes) {
    for (const FitCase& fit : kFitCases) {
        SCOPED_TRACE(fit.points.size());
        const gx::OBB box(fit.points.data(), static_cast<int>(fit.points.size()));
        expectSameLine(box._xAxis, fit.axes[0]);
        expectSameLine(box._yAxis, fit.axes[1]);
        expectSameLine(box._zAxis, fit.axes[2]);
        expectVec3Near(box._center, fit.centre, 2e-3f);
        expectVec3Near(box._extents, fit.extents, 2e-3f);
        // Every fitted point lies in the box (up to rounding at the faces).
        gx::OBB grown = box;
        // The margin of 1e-3 absorbs rounding for points that define a face, and it stays below
        // the 2e-3 allowed for the extents above.
        grown._extents = Vec3(box._extents.x + 1e-3f, box._extents.y + 1e-3f, box._extents.z + 1e-3f);
        for (const Vec3& point : fit.points)
            EXPECT_TRUE(grown.containPoint(point));
    }
}

// The corners lie symmetrically about the centre, so the covariance between different axes is zero
// and the fit has nothing to turn. Exact comparison is therefore possible: x from 1 to 5 gives
// centre 3 and extent 2.
TEST(OBB, FitToBoxCornersGivesTheUnitAxesExactly) {
    const gx::OBB source(gx::AABB(Vec3(1, 2, 3), Vec3(5, 4, 4)));
    Vec3 corners[8];
    source.getCorners(corners);
    const gx::OBB box(corners, 8);
    expectExact(box._xAxis, Vec3(1, 0, 0));
    expectExact(box._yAxis, Vec3(0, 1, 0));
    expectExact(box._zAxis, Vec3(0, 0, 1));
    expectExact(box._center, Vec3(3, 3, 3.5f));
    expectExact(box._extents, Vec3(2, 1, 0.5f));
    expectExact(box._extentX, Vec3(2, 0, 0));
}

TEST(OBB, FitWithoutPointsIsTheZeroBox) {
    const Vec3 point(1, 2, 3);
    // A null pointer with a positive count, a zero count and a negative count all give the same
    // result, in which even the axes are zero vectors rather than unit ones.
    for (const gx::OBB& box : {gx::OBB(nullptr, 4), gx::OBB(&point, 0), gx::OBB(&point, -1)}) {
        expectExact(box._center, Vec3());
        expectExact(box._xAxis, Vec3());
        expectExact(box._extents, Vec3());
        expectExact(box._extentZ, Vec3());
    }
    // One point: a box of no size at the point.
    const gx::OBB single(&point, 1);
    expectVec3Near(single._center, point, 1e-6f);
    expectExact(single._extents, Vec3());
}

// The faces belong to the box, and there is no tolerance: 1 is inside and 1.0001 is outside.
TEST(OBB, ContainsPointsOnItsFacesOnly) {
    const gx::OBB box = unitBox();
    EXPECT_TRUE(box.containPoint(Vec3(1, 0, 0)));
    EXPECT_TRUE(box.containPoint(Vec3(-1, 1, -1)));
    EXPECT_FALSE(box.containPoint(Vec3(1.0001f, 0, 0)));
    EXPECT_FALSE(box.containPoint(Vec3(0, 0, -1.0001f)));
}

// Corners 0 to 3 go round the +z face from the top left by way of the bottom left, and 4 to 7 go
// round the -z face from (1, 2). The three half lengths differ so that swapped axes would show.
TEST(OBB, CornersFollowTheirNumbering) {
    Vec3 corners[8];
    gx::OBB(gx::AABB(Vec3(-1, -2, -3), Vec3(1, 2, 3))).getCorners(corners);
    const Vec3 expected[8] = {{-1, 2, 3}, {-1, -2, 3}, {1, -2, 3},   {1, 2, 3},
                              {1, 2, -3}, {1, -2, -3}, {-1, -2, -3}, {-1, 2, -3}};
    for (int i = 0; i < 8; ++i)
        expectExact(corners[i], expected[i]);
}

TEST(OBB, SetKeepsTheOldExtentVectorsUntilComputed) {
    gx::OBB box = unitBox();
    box.set(Vec3(10, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(3, 3, 3));
    Vec3 corners[8];
    box.getCorners(corners);
    // Corner 3 is the centre plus all three extent vectors: 10 + 1 with the old ones, and 10 + 3
    // once they are recomputed.
    expectExact(corners[3], Vec3(11, 1, 1));
    box.computeExtAxis();
    box.getCorners(corners);
    expectExact(corners[3], Vec3(13, 3, 3));
}

TEST(OBB, OverlapOfAxisAlignedBoxes) {
    const struct {
        Vec3 offset;
        bool intersects;
    } cases[] = {
        {Vec3(0, 0, 0), true},        // equal boxes
        {Vec3(2, 0, 0), true},        // touching faces
        {Vec3(0, -2, 0), true},       // touching faces below
        {Vec3(2.0001f, 0, 0), false}, // just apart
        {Vec3(0, 0, 2.0001f), false}, {Vec3(1.9f, 1.9f, 1.9f), true},
    };
    for (const auto& c : cases) {
        // Packs the offset into one number for the failure message; (0, -2, 0) shows as -20.
        SCOPED_TRACE(c.offset.x + c.offset.y * 10 + c.offset.z * 100);
        EXPECT_EQ(unitBox().intersects(unitBox(c.offset)), c.intersects);
        EXPECT_EQ(unitBox(c.offset).intersects(unitBox()), c.intersects);
    }
}

TEST(OBB, OverlapOfTurnedBoxes) {
    for (const OverlapCase& c : kOverlapCases) {
        SCOPED_TRACE(c.second.centre.x);
        // Both orders are tried because the answer must not depend on which box is asked.
        EXPECT_EQ(makeBox(c.first).intersects(makeBox(c.second)), c.intersects);
        EXPECT_EQ(makeBox(c.second).intersects(makeBox(c.first)), c.intersects);
    }
}

TEST(OBB, TransformMovesTurnsAndScales) {
    gx::OBB box = unitBox(Vec3(1, 1, 1));
    gx::Mat4 scale;
    gx::Mat4::createScale(2, 2, 2, &scale);
    box.transform(scale);
    // The scale goes into the extents, 1 becoming 2, while the axes stay unit length. The extent
    // vectors are refreshed by transform itself, with no computeExtAxis call.
    expectExact(box._center, Vec3(2, 2, 2));
    expectExact(box._extents, Vec3(2, 2, 2));
    expectExact(box._xAxis, Vec3(1, 0, 0));
    expectExact(box._extentY, Vec3(0, 2, 0));

    gx::OBB moved = makeBox(kMoveCase.box);
    gx::Mat4 matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m[i] = kMoveCase.matrix[i];
    moved.transform(matrix);
    expectVec3Near(moved._center, kMoveCase.moved.centre, 1e-4f);
    expectVec3Near(moved._xAxis, kMoveCase.moved.axes[0], 1e-5f);
    expectVec3Near(moved._yAxis, kMoveCase.moved.axes[1], 1e-5f);
    expectVec3Near(moved._zAxis, kMoveCase.moved.axes[2], 1e-5f);
    expectVec3Near(moved._extents, kMoveCase.moved.extents, 1e-5f);
    // Zero tolerance works because the expected value is the same axis times extent product, taken
    // from the moved box itself.
    expectVec3Near(moved._extentZ,
                   Vec3(moved._zAxis.x * moved._extents.z, moved._zAxis.y * moved._extents.z,
                        moved._zAxis.z * moved._extents.z),
                   0.0f);
}
