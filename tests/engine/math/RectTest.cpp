#include <gtest/gtest.h>

#include "math/Rect.h"

using gx::Rect;
using gx::Vec2;

TEST(Rect, ContainsPointIncludesEdgesAndCorners) {
    const Rect r(10, 20, 30, 40);
    const Vec2 inside[] = {{10, 20}, {40, 60}, {10, 60}, {40, 20}, {25, 20}, {40, 35}, {25, 40}};
    for (const Vec2& p : inside)
        EXPECT_TRUE(r.containsPoint(p)) << p.x << "," << p.y;
    const Vec2 outside[] = {{9.999f, 30}, {40.001f, 30}, {25, 19.999f}, {25, 60.001f}};
    for (const Vec2& p : outside)
        EXPECT_FALSE(r.containsPoint(p)) << p.x << "," << p.y;

    // A negative size contains nothing, not even its origin.
    EXPECT_FALSE(Rect(10, 20, -5, 5).containsPoint(Vec2(10, 20)));
    EXPECT_FALSE(Rect(10, 20, -5, 5).containsPoint(Vec2(7, 22)));
    EXPECT_TRUE(Rect(3, 3, 0, 0).containsPoint(Vec2(3, 3)));
}

TEST(Rect, TouchingRectanglesIntersect) {
    const Rect r(0, 0, 10, 10);
    struct Case {
        Rect other;
        bool expected;
    };
    const Case cases[] = {
        {{10, 0, 5, 5}, true},       // shares the right edge
        {{-5, 10, 5, 5}, true},      // shares only the top-left corner
        {{10, 10, 1, 1}, true},      // shares only the top-right corner
        {{2, 2, 3, 3}, true},        // inside
        {{-5, -5, 20, 20}, true},    // holds it
        {{10.001f, 0, 5, 5}, false}, // a gap to the right
        {{0, -5.001f, 5, 5}, false}, // a gap below
        {{-6, 0, 5, 5}, false},      {{0, 11, 5, 5}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.intersectsRect(c.other), c.expected) << c.other.origin.x << "," << c.other.origin.y;
        EXPECT_EQ(c.other.intersectsRect(r), c.expected);
    }
}

TEST(Rect, UnionWithRect) {
    EXPECT_TRUE(Rect(0, 0, 10, 10).unionWithRect(Rect(5, 5, 10, 10)).equals(Rect(0, 0, 15, 15)));
    EXPECT_TRUE(Rect(3, 4, 5, 6).unionWithRect(Rect(3, 4, 5, 6)).equals(Rect(3, 4, 5, 6)));
    EXPECT_TRUE(Rect(10, 10, 1, 1).unionWithRect(Rect(-2, 30, 1, 1)).equals(Rect(-2, 10, 13, 21)));
    // A negative width is taken as given: its minimum is the origin and its maximum lies left of it.
    EXPECT_TRUE(Rect(0, 0, -4, 2).unionWithRect(Rect(-1, 0, 1, 1)).equals(Rect(-1, 0, 1, 2)));
}

TEST(Rect, EqualsIsStrictPerComponentAndEdgesAreSums) {
    const Rect r(1, 2, 3, 4);
    EXPECT_EQ(r.getMinX(), 1.0f);
    EXPECT_EQ(r.getMaxX(), 4.0f);
    EXPECT_EQ(r.getMinY(), 2.0f);
    EXPECT_EQ(r.getMaxY(), 6.0f);
    EXPECT_TRUE(Rect(0, 0, 0, 0).equals(Rect(1e-7f, 1e-7f, 1e-7f, 1e-7f)));
    EXPECT_FALSE(Rect(0, 0, 0, 0).equals(Rect(1.1920929e-7f, 0, 0, 0)));
    EXPECT_FALSE(Rect(0, 0, 0, 0).equals(Rect(0, 0, 0, 1.1920929e-7f)));
    Rect s;
    s.setRect(1, 2, 3, 4);
    EXPECT_TRUE(s.equals(r));
}
