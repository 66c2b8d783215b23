// Boxes, rays, planes and frusta against float32 references written by
// tests/engine/actions/make_references.py (bounds_references.py).
#include "3d/Frustum.h"

#include <gtest/gtest.h>

#include "Vec3Near.h"

#include <cmath>
#include <limits>

#include "3d/Camera.h"
#include "3d/OBB.h"
#include "3d/Ray.h"
#include "math/AABB.h"
#include "math/Mat4.h"
#include "math/Plane.h"

using gx::AABB;
using gx::Vec3;

namespace {

// The corners are compared by index, so their order in a row is part of what is checked, not only
// the set of points.
struct BoxMoveCase {
    Vec3 min, max;
    Vec3 corners[8];
    float matrix[16];
    Vec3 movedMin, movedMax;
};

// When distanceWritten is false the row's distance is not used, and the test expects the caller's
// variable to be unchanged.
struct RayBoxCase {
    Vec3 origin, direction, min, max;
    bool hit;
    bool distanceWritten;
    float distance;
};

// There is no distanceWritten here: the distance is compared for each row, so a row with a miss
// must also give the value the call leaves behind.
struct RayOrientedCase {
    Vec3 centre;
    Vec3 axes[3];
    Vec3 extents;
    Vec3 origin, direction;
    bool hit;
    float distance;
};

struct RayMoveCase {
    Vec3 origin, direction;
    float matrix[16];
    Vec3 movedOrigin, movedDirection;
};

struct PlaneValues {
    Vec3 normal;
    float distance;
};

// The four values go in order to createPerspective or createOrthographic, as the type says. The
// planes are in the order of Frustum::getPlane(0) to getPlane(5).
struct FrustumCase {
    gx::Camera::Type type;
    float values[4];
    Vec3 position;
    PlaneValues planes[6];
};

#include "BoundsReferences.inc"

// The pointer must lead to sixteen floats, in the order in which Mat4 stores them.
gx::Mat4 matrixOf(const float* values) {
    gx::Mat4 matrix;
    matrix.set(values);
    return matrix;
}

} // namespace

TEST(AABBTest, CornersAndMovesFollowTheReferences) {
    for (const BoxMoveCase& c : kBoxMoveCases) {
        AABB box(c.min, c.max);
        Vec3 corners[8];
        box.getCorners(corners);
        // No tolerance is given to the corners, as they are made of the box's own components
        // without arithmetic. They are read before transform(), which changes the box in place.
        for (int i = 0; i < 8; ++i)
            expectVec3Near(corners[i], c.corners[i], 0.0f);
        box.transform(matrixOf(c.matrix));
        expectVec3Near(box._min, c.movedMin);
        expectVec3Near(box._max, c.movedMax);
    }
}

TEST(AABBTest, EmptinessFacesMergeAndGrowth) {
    // A default box has its minimum at 99999 and its maximum at -99999 on each axis. Minimum above
    // maximum is what makes it empty, and the two still average to a centre of 0.
    AABB empty;
    EXPECT_TRUE(empty.isEmpty());
    expectVec3Near(empty.getCenter(), Vec3(0, 0, 0), 0.0f);
    // Transforming an empty box gives the huge box, as its fixed values are moved too.
    AABB moved = empty;
    // Even the identity loses the emptiness, because the moved corners are sorted into a new
    // minimum and maximum. Code that cares must ask isEmpty() before it transforms.
    moved.transform(gx::Mat4::IDENTITY);
    EXPECT_FALSE(moved.isEmpty());
    expectVec3Near(moved._min, Vec3(-99999, -99999, -99999), 0.0f);
    expectVec3Near(moved._max, Vec3(99999, 99999, 99999), 0.0f);

    // Equal minimum and maximum make a box of one point, which is not empty and contains that
    // point.
    const AABB point(Vec3(1, 2, 3), Vec3(1, 2, 3));
    EXPECT_FALSE(point.isEmpty());
    EXPECT_TRUE(point.containPoint(Vec3(1, 2, 3)));

    const AABB box(Vec3(-1, -2, -3), Vec3(1, 2, 3));
    expectVec3Near(box.getCenter(), Vec3(0, 0, 0), 0.0f);
    // Faces belong to the box: x = 1 lies on one and counts as inside, while y = 2.0001 is just
    // past the face at 2.
    const struct {
        Vec3 point;
        bool inside;
    } points[] = {{Vec3(1, 0, 0), true},
                  {Vec3(-1, -2, -3), true},
                  {Vec3(0, 2.0001f, 0), false},
                  {Vec3(0, 0, -3.5f), false},
                  {Vec3(0.5f, 1, 2), true}};
    for (const auto& p : points)
        EXPECT_EQ(box.containPoint(p.point), p.inside) << p.point.x << " " << p.point.y << " " << p.point.z;

    AABB merged = box;
    // Each axis takes the smaller minimum and the larger maximum by itself: y starts at min(-2,
    // -5) = -5, and z ends at max(3, 2) = 3.
    merged.merge(AABB(Vec3(0, -5, 1), Vec3(4, 0, 2)));
    expectVec3Near(merged._min, Vec3(-1, -5, -3), 0.0f);
    expectVec3Near(merged._max, Vec3(4, 2, 3), 0.0f);
    // An empty box works as the start of a merge, since min(99999, -1) = -1 and max(-99999, 1) = 1
    // leave exactly the other box.
    AABB grown;
    grown.merge(box);
    expectVec3Near(grown._min, box._min, 0.0f);
    expectVec3Near(grown._max, box._max, 0.0f);

    AABB unchanged = box;
    unchanged.updateMinMax(nullptr, 0);
    expectVec3Near(unchanged._min, box._min, 0.0f);
    expectVec3Near(unchanged._max, box._max, 0.0f);
}

TEST(RayTest, HitsOnBoxesFollowTheReferences) {
    for (const RayBoxCase& c : kRayBoxCases) {
        const gx::Ray ray(c.origin, c.direction);
        // A marker that shows whether the call wrote to the distance: rows with distanceWritten
        // false must find -7 here afterwards.
        float distance = -7.0f;
        EXPECT_EQ(ray.intersects(AABB(c.min, c.max), &distance), c.hit)
            << c.origin.x << " " << c.origin.y << " " << c.origin.z;
        EXPECT_NEAR(distance, c.distanceWritten ? c.distance : -7.0f, 1e-4f)
            << c.origin.x << " " << c.origin.y << " " << c.origin.z;
        // The distance pointer is optional, and leaving it out must not change the answer.
        EXPECT_EQ(ray.intersects(AABB(c.min, c.max)), c.hit);
    }
}

TEST(RayTest, HitsOnRotatedAndScaledOrientedBoxesFollowTheReferences) {
    for (const RayOrientedCase& c : kRayOrientedCases) {
        gx::OBB box;
        box.set(c.centre, c.axes[0], c.axes[1], c.axes[2], c.extents);
        // Called after set(), once the box has the axes and extents that its scaled axes come
        // from.
        box.computeExtAxis();
        const gx::Ray ray(c.origin, c.direction);
        float distance = -7.0f;
        EXPECT_EQ(ray.intersects(box, &distance), c.hit) << c.origin.x << " " << c.origin.y;
        EXPECT_NEAR(distance, c.distance, 1e-3f) << c.origin.x << " " << c.origin.y;
    }
}

TEST(RayTest, MovesKeepAUnitDirection) {
    const gx::Ray plain;
    expectVec3Near(plain._origin, Vec3(0, 0, 0), 0.0f);
    expectVec3Near(plain._direction, Vec3(0, 0, 1), 0.0f);
    // The direction is brought back to length 1 after the matrix, so distances along the moved ray
    // count units of the new space.
    for (const RayMoveCase& c : kRayMoveCases) {
        gx::Ray ray(c.origin, c.direction);
        ray.transform(matrixOf(c.matrix));
        expectVec3Near(ray._origin, c.movedOrigin);
        expectVec3Near(ray._direction, c.movedDirection);
        EXPECT_NEAR(ray._direction.length(), 1.0f, 1e-6f);
    }
}

TEST(PlaneTest, SidesAndTheZeroNormal) {
    // The constructor divides normal and distance by the normal's length 2, so 2y = 4 becomes y =
    // 2 with the normal (0, 1, 0).
    const gx::Plane plane(Vec3(0, 2, 0), 4); // y = 2
    expectVec3Near(plane.getNormal(), Vec3(0, 1, 0), 0.0f);
    EXPECT_FLOAT_EQ(plane.getDistance(), 2.0f);
    // The side is the sign of dot(normal, point) - distance: 3 - 2 = 1 is positive, 1 - 2 = -1 is
    // negative and 2 - 2 = 0 is on the plane.
    EXPECT_EQ(plane.sideOf(Vec3(5, 3, 1)), gx::Plane::PointSide::POSITIVE_SIDE);
    EXPECT_EQ(plane.sideOf(Vec3(5, 1, 1)), gx::Plane::PointSide::NEGATIVE_SIDE);
    EXPECT_EQ(plane.sideOf(Vec3(5, 2, 1)), gx::Plane::PointSide::ON_PLANE);
    // With NaN both the greater and the less comparison are false, so the answer falls through to
    // ON_PLANE.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(plane.sideOf(Vec3(0, nan, 0)), gx::Plane::PointSide::ON_PLANE);

    // A zero normal cannot be divided by its length. Normal and distance both become 0, and the
    // given 3 is dropped.
    const gx::Plane flat(Vec3(0, 0, 0), 3);
    expectVec3Near(flat.getNormal(), Vec3(0, 0, 0), 0.0f);
    EXPECT_EQ(flat.getDistance(), 0.0f);
}

TEST(FrustumTest, PlanesOfAPerspectiveAndAnOrthographicCameraFollowTheReferences) {
    for (const FrustumCase& c : kFrustumCases) {
        gx::Camera* camera =
            c.type == gx::Camera::Type::PERSPECTIVE
                ? gx::Camera::createPerspective(c.values[0], c.values[1], c.values[2], c.values[3])
                : gx::Camera::createOrthographic(c.values[0], c.values[1], c.values[2], c.values[3]);
        // The reference keeps the camera alive until the release() at the end of the loop. Only
        // EXPECT checks stand between them, as an ASSERT would return and skip the release.
        camera->retain();
        camera->setPosition3D(c.position);
        gx::Frustum frustum;
        // A frustum that has not been built from a camera has nothing to reject with, so even a
        // box this far away is not reported outside.
        EXPECT_FALSE(frustum.isBoxOutside(AABB(Vec3(1e6f, 1e6f, 1e6f), Vec3(2e6f, 2e6f, 2e6f))));
        EXPECT_TRUE(frustum.buildFromCamera(*camera));
        for (int i = 0; i < 6; ++i) {
            expectVec3Near(frustum.getPlane(i).getNormal(), c.planes[i].normal);
            EXPECT_NEAR(frustum.getPlane(i).getDistance(), c.planes[i].distance, 1e-3f) << "plane " << i;
        }
        camera->release();
    }
}

// A perspective camera at the origin looking down -z, 90 degrees wide and high.
TEST(FrustumTest, TheBoxTestIsConservativeAndUsesEveryPlane) {
    gx::Camera* camera = gx::Camera::createPerspective(90, 1, 1, 100);
    camera->retain();
    gx::Frustum frustum;
    frustum.buildFromCamera(*camera);
    // With 90 degrees and aspect 1 the side planes lie at |x| = -z and |y| = -z. At z = -11 the
    // left plane is at x = -11, so a box ending at x = -12 is out and one reaching x = -9 is not.
    // In the last case the corner at x = -101, z = -104 is within the left plane and z = -99 is
    // within the far one, though no point of the box is within both.
    const struct {
        const char* what;
        AABB box;
        bool outside;
    } cases[] = {
        {"ahead", AABB(Vec3(-1, -1, -11), Vec3(1, 1, -9)), false},
        {"straddling the left plane", AABB(Vec3(-15, -1, -11), Vec3(-9, 1, -9)), false},
        {"left of the left plane", AABB(Vec3(-20, -1, -11), Vec3(-12, 1, -9)), true},
        // Wide enough to be inside the four side planes: only the near plane rejects it.
        {"wholly behind the camera", AABB(Vec3(-10, -10, 1), Vec3(10, 10, 2)), true},
        {"beyond the far plane", AABB(Vec3(-1, -1, -300), Vec3(1, 1, -200)), true},
        {"above the top plane", AABB(Vec3(-1, 30, -11), Vec3(1, 40, -9)), true},
        // Beyond the edge where the left and far planes meet, but partly inside each of
        // them alone: reported inside.
        {"past an edge", AABB(Vec3(-103, -1, -104), Vec3(-101, 1, -99)), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frustum.isBoxOutside(c.box), c.outside) << c.what;
    // These two signs fix which way the normals point: with the planes flipped, both checks would
    // fail.
    EXPECT_EQ(frustum.getPlane(4).sideOf(Vec3(0, 0, 1)), gx::Plane::PointSide::POSITIVE_SIDE);
    EXPECT_EQ(frustum.getPlane(0).sideOf(Vec3(10, 0, 1)), gx::Plane::PointSide::NEGATIVE_SIDE);
    camera->release();
}
