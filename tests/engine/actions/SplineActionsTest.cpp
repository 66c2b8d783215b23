/*
 * Checks the control point array, the spline formula and the spline actions built on them. Curves
 * are compared with direct calls of the formula, with a second action that must follow the same
 * path, or with known end points. Some tests update a started action by progress, while those
 * about stacking and running back go through the fixture's manager. The helpers turn point lists
 * into arrays and back and compare them without tolerance.
 */
#include <vector>

#include "actions/ActionCatmullRom.h"
#include "actions/ActionMove.h"
#include "engine/actions/ActionTestSupport.h"

namespace {

gx::PointArray* pointsOf(std::initializer_list<gx::Vec2> list) {
    auto* points = gx::PointArray::create(static_cast<ssize_t>(list.size()));
    for (const gx::Vec2& p : list)
        points->addControlPoint(p);
    return points;
}

std::vector<gx::Vec2> listOf(const gx::PointArray* points) {
    return points->getControlPoints();
}

::testing::AssertionResult same(const std::vector<gx::Vec2>& actual, const std::vector<gx::Vec2>& expected) {
    // Unequal sizes keep the loop from running at all, so no index can pass the end of the shorter
    // list.
    bool equal = actual.size() == expected.size();
    for (size_t i = 0; equal && i < actual.size(); ++i)
        equal = actual[i].x == expected[i].x && actual[i].y == expected[i].y;
    if (equal)
        return ::testing::AssertionSuccess();
    auto result = ::testing::AssertionFailure() << "got";
    for (const gx::Vec2& p : actual)
        result << " (" << p.x << ", " << p.y << ")";
    return result;
}

} // namespace

class SplineActions : public ActionFixture {};

TEST_F(SplineActions, PointArrayClampsReversesAndCopies) {
    gx::PointArray* points = pointsOf({{1, 2}, {3, 4}, {5, 6}});
    // Indices outside the array give the nearest end: -1 the first point, count + 5 the last. A
    // curve can thus ask for neighbours beyond its ends.
    EXPECT_TRUE(same({points->getControlPointAtIndex(-1)}, {{1, 2}}));
    EXPECT_TRUE(same({points->getControlPointAtIndex(points->count() + 5)}, {{5, 6}}));
    EXPECT_TRUE(same(listOf(points->reverse()), {{5, 6}, {3, 4}, {1, 2}}));
    gx::PointArray* copy = points->clone();
    // Added after the clone was made; the clone still has three points, so the two do not share
    // their storage.
    points->addControlPoint(gx::Vec2(7, 8));
    EXPECT_EQ(copy->count(), 3);
}

TEST_F(SplineActions, SegmentsAndLocalTime) {
    gx::Node* node = makeNode();
    gx::PointArray* points = pointsOf({{0, 0}, {100, 0}, {100, 100}});
    auto* spline = gx::CatmullRomTo::create(1.0f, points);
    spline->startWithTarget(node);
    // t = 0.25: segment 0 at local time 0.5, between the repeated first point and (100, 100).
    spline->update(0.25f);
    // The four points are followed by the tension, 0.5 for Catmull-Rom, and then by the local
    // time, which happens to be 0.5 too.
    const gx::Vec2 expected = gx::cardinalSplineAt(gx::Vec2(0, 0), gx::Vec2(0, 0), gx::Vec2(100, 0),
                                                   gx::Vec2(100, 100), 0.5f, 0.5f);
    EXPECT_TRUE(isAt(node, expected.x, expected.y));
    spline->update(1.0f);
    EXPECT_TRUE(isAt(node, 100, 100));
}

// The outer points only shape the tangents at the segment's ends, and tension 1 scales those to
// zero. Replacing (-50, 70) and (90, 1) by the origin must therefore not change the result.
TEST_F(SplineActions, TensionOneDependsOnTheSegmentEndsOnly) {
    const gx::Vec2 a(3, 4), b(10, -2);
    for (float t : {0.1f, 0.5f, 0.9f}) {
        EXPECT_TRUE(same({gx::cardinalSplineAt(gx::Vec2(-50, 70), a, b, gx::Vec2(90, 1), 1.0f, t)},
                         {gx::cardinalSplineAt(gx::Vec2(0, 0), a, b, gx::Vec2(0, 0), 1.0f, t)}));
    }
}

TEST_F(SplineActions, ByReverseWalksTheRelativePathBack) {
    gx::PointArray* points = pointsOf({{0, 0}, {10, 0}, {10, 10}});
    auto* by = gx::CardinalSplineBy::create(2.0f, points, 0.3f);
    gx::CardinalSplineBy* reversed = by->reverse();
    // The path consists of the steps (10, 0) and (0, 10). Backwards it takes the last step first
    // with its sign turned: (0, -10), then (-10, 0) on top, which gives (-10, -10).
    EXPECT_TRUE(same(listOf(reversed->getPoints()), {{0, 0}, {0, -10}, {-10, -10}}));
    EXPECT_EQ(reversed->getDuration(), 2.0f);
    EXPECT_TRUE(same(listOf(gx::CatmullRomBy::create(1.0f, points)->reverse()->getPoints()),
                     listOf(reversed->getPoints())));

    gx::Node* node = makeNode();
    node->setPosition(50, 50);
    manager->addAction(by, node, false);
    frames({0.0f, 1.0f, 1.0f});
    EXPECT_TRUE(isAt(node, 60, 60));
    // Starts from the (60, 60) that the forward run reached; its relative end of (-10, -10) leads
    // back to (50, 50).
    manager->addAction(reversed, node, false);
    frames({0.0f, 1.0f, 1.0f});
    EXPECT_TRUE(isAt(node, 50, 50));
}

// Both nodes follow the same path, but one is also pushed by a short move. Its offset must last
// after the move has ended, although the spline keeps setting positions.
TEST_F(SplineActions, OtherMovesStayForTheRestOfTheRun) {
    gx::PointArray* points = pointsOf({{0, 0}, {40, 0}, {40, 40}});
    gx::Node* plain = makeNode();
    gx::Node* pushed = makeNode();
    auto* alone = gx::CardinalSplineTo::create(1.0f, points, 0.2f);
    auto* shifted = alone->clone();
    manager->addAction(alone, plain, false);
    manager->addAction(shifted, pushed, false);
    // Lasts two frames of 0.125 s, so the full offset of 5 is there from frame 1 on; in frame 0 it
    // is still growing and is not compared.
    manager->addAction(gx::MoveBy::create(0.25f, gx::Vec2(5, 0)), pushed, false);
    frames({0.0f});
    for (int frame = 0; frame < 8; ++frame) {
        frames({0.125f});
        if (frame >= 1) { // the move is done after two frames
            EXPECT_FLOAT_EQ(pushed->getPosition().x, plain->getPosition().x + 5) << frame;
            EXPECT_FLOAT_EQ(pushed->getPosition().y, plain->getPosition().y) << frame;
        }
    }
    // The spline's last point (40, 40) plus the push of 5.
    EXPECT_TRUE(isAt(pushed, 45, 40));
}

TEST_F(SplineActions, CatmullRomKeepsTensionHalfThroughCloneAndReverse) {
    gx::PointArray* points = pointsOf({{0, 0}, {30, 10}, {60, -20}, {90, 0}});
    auto* to = gx::CatmullRomTo::create(1.0f, points);
    auto* reference = gx::CardinalSplineTo::create(1.0f, points, 0.5f);
    // Each pair holds a Catmull-Rom action and the cardinal one that must move just like it. A
    // clone or reverse that lost the tension of 0.5 would bend differently.
    const std::pair<gx::ActionInterval*, gx::ActionInterval*> pairs[] = {
        {to->clone(), reference->clone()},
        {to->reverse(), reference->reverse()},
        {gx::CatmullRomBy::create(1.0f, points)->reverse(),
         gx::CardinalSplineBy::create(1.0f, points, 0.5f)->reverse()},
    };
    for (const auto& [catmull, cardinal] : pairs) {
        gx::Node* a = makeNode();
        gx::Node* b = makeNode();
        catmull->startWithTarget(a);
        cardinal->startWithTarget(b);
        // Four points make three segments, and these times fall into the first, second and third:
        // 0.1, 0.4 and 0.8 times 3 are 0.3, 1.2 and 2.4.
        for (float t : {0.1f, 0.4f, 0.8f}) {
            catmull->update(t);
            cardinal->update(t);
            EXPECT_TRUE(same({a->getPosition()}, {b->getPosition()})) << t;
        }
    }
}

TEST_F(SplineActions, EmptyArraysAreRefusedAndOnePointHolds) {
    // Without a point there is no curve, so create returns null for an empty array as well as for
    // a missing one.
    EXPECT_EQ(gx::CatmullRomTo::create(1.0f, gx::PointArray::create(0)), nullptr);
    EXPECT_EQ(gx::CardinalSplineBy::create(1.0f, nullptr, 0.5f), nullptr);
    gx::Node* node = makeNode();
    // One point is accepted although it forms no segment; the node has to sit on it at the start,
    // in the middle and at the end.
    auto* single = gx::CatmullRomTo::create(1.0f, pointsOf({{7, 9}}));
    ASSERT_NE(single, nullptr);
    single->startWithTarget(node);
    for (float t : {0.0f, 0.5f, 1.0f}) {
        single->update(t);
        EXPECT_TRUE(isAt(node, 7, 9)) << t;
    }
}
