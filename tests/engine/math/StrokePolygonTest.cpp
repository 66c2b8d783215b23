#include <gtest/gtest.h>

#include <cmath>

#include "math/StrokePolygon.h"

using gx::Vec2;

namespace {

void expectVec(const Vec2& v, float x, float y, float tol = 1e-5f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
}

} // namespace

TEST(StrokePolygon, StraightLineMiddlePairIsPerpendicular) {
    const Vec2 points[] = {{0, 0}, {1, 0}, {2, 0}};
    Vec2 v[6];
    gx::vertexLineToPolygon(points, 2.0f, v, 0, 3);
    // The first quad came out crossed and was swapped back, so each side stays on one edge.
    expectVec(v[0], 0, -1);
    expectVec(v[1], 0, 1);
    expectVec(v[2], 1, -1);
    expectVec(v[3], 1, 1);
    expectVec(v[4], 2, -1);
    expectVec(v[5], 2, 1);
}

TEST(StrokePolygon, RightAngleCornerUsesTheBisector) {
    const Vec2 points[] = {{0, 0}, {1, 0}, {1, 1}};
    Vec2 v[6];
    gx::vertexLineToPolygon(points, 1.0f, v, 0, 3);
    const float h = 0.353553391f; // 0.5 · √½
    expectVec(v[0], 0, -0.5f);
    expectVec(v[1], 0, 0.5f);
    // The middle pair lies along the bisector (-1, 1) through the corner, swapped so the outer corner
    // follows the outer edge.
    expectVec(v[2], 1 + h, -h);
    expectVec(v[3], 1 - h, h);
    expectVec(v[4], 1.5f, 1);
    expectVec(v[5], 0.5f, 1);
}

TEST(StrokePolygon, SharpCornerUsesThePerpendicularOfTheBisector) {
    // Legs at ±15 degrees from the x axis: a 30-degree corner whose bisector is the x axis.
    const float c = 2 * std::cos(0.261799395f), s = 2 * std::sin(0.261799395f);
    const Vec2 points[] = {{c, -s}, {0, 0}, {c, s}};
    Vec2 v[6];
    gx::vertexLineToPolygon(points, 1.0f, v, 0, 3);
    EXPECT_NEAR(v[2].x, 0.0f, 1e-6f);
    EXPECT_NEAR(v[3].x, 0.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(v[2].y), 0.5f, 1e-6f);
    EXPECT_NEAR(v[2].y, -v[3].y, 1e-6f);
}

TEST(StrokePolygon, TwoPointsGiveTheEndPerpendiculars) {
    const Vec2 points[] = {{0, 0}, {3, 4}};
    Vec2 v[4];
    gx::vertexLineToPolygon(points, 2.0f, v, 0, 2);
    // The one quad's diagonals cross at its middle, so nothing is exchanged.
    expectVec(v[0], 0.8f, -0.6f);
    expectVec(v[1], -0.8f, 0.6f);
    expectVec(v[2], 3.8f, 3.4f);
    expectVec(v[3], 2.2f, 4.6f);
}

TEST(StrokePolygon, EqualPointsAndTooFewPoints) {
    float s = 7;
    EXPECT_FALSE(gx::vertexLineIntersect(1, 1, 1, 1, 0, 0, 2, 2, &s));
    EXPECT_FALSE(gx::vertexLineIntersect(0, 0, 2, 2, 3, 3, 3, 3, &s));
    EXPECT_EQ(s, 7.0f);

    // Two equal points: no direction, so both pairs sit on the point and the quad is exchanged.
    const Vec2 same[] = {{1, 1}, {1, 1}};
    Vec2 v[4];
    gx::vertexLineToPolygon(same, 2.0f, v, 0, 2);
    for (const Vec2& p : v)
        expectVec(p, 1, 1, 0.0f);

    // One point in total: nothing is written.
    Vec2 untouched[2] = {{9, 9}, {9, 9}};
    gx::vertexLineToPolygon(same, 2.0f, untouched, 0, 1);
    gx::vertexLineToPolygon(same, 2.0f, untouched, 1, 0);
    expectVec(untouched[0], 9, 9, 0.0f);
    expectVec(untouched[1], 9, 9, 0.0f);
}

TEST(StrokePolygon, VertexLineIntersect) {
    float s = 0;
    ASSERT_TRUE(gx::vertexLineIntersect(0, 0, 4, 0, 1, -1, 1, 1, &s));
    EXPECT_FLOAT_EQ(s, 0.25f);
    ASSERT_TRUE(gx::vertexLineIntersect(1, 1, 3, 3, 0, 4, 4, 0, &s));
    EXPECT_FLOAT_EQ(s, 0.5f);
    ASSERT_TRUE(gx::vertexLineIntersect(0, 0, 1, 0, 3, -1, 3, 1, &s)); // beyond B
    EXPECT_FLOAT_EQ(s, 3.0f);
    EXPECT_FALSE(gx::vertexLineIntersect(0, 0, 1, 1, 0, 1, 1, 2, &s)); // parallel
}

TEST(StrokePolygon, OffsetRecomputesOnlyFromTheOffset) {
    const Vec2 points[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}};
    Vec2 v[8];
    const Vec2 sentinel(-99, -99);
    for (Vec2& p : v)
        p = sentinel;
    gx::vertexLineToPolygon(points, 1.0f, v, 2, 2);
    // Pairs before the offset are neither computed nor touched by the untwisting.
    for (int i = 0; i < 4; ++i)
        expectVec(v[i], -99, -99, 0.0f);
    for (int i = 4; i < 8; ++i)
        EXPECT_NE(v[i].x, -99.0f);
    // The last pair is half the width on either side of the last point.
    EXPECT_NEAR(v[6].distance(points[3]), 0.5f, 1e-6f);
    EXPECT_NEAR(v[7].distance(points[3]), 0.5f, 1e-6f);
}

TEST(StrokePolygon, HairpinKeepsItsWidthWhenRoundingPushesTheDotPastOne) {
    // Normalising (0.1, 1.85) twice and taking the dot product gives 1.00000012 in float: without a
    // clamp acos has no answer and the pair collapses onto the point.
    const Vec2 points[] = {{0, 0}, {0.1f, 1.85f}, {0, 0}};
    Vec2 v[6];
    gx::vertexLineToPolygon(points, 2.0f, v, 0, 3);
    EXPECT_NEAR(v[2].distance(v[3]), 2.0f, 1e-5f);
    EXPECT_NEAR(v[2].distance(points[1]), 1.0f, 1e-5f);
}
