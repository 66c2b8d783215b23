/*
 * Checks 2D affine transforms and their conversion to and from 4x4 matrices with small numeric
 * cases. Transforms are filled field by field, then go through concatenation, inversion and the
 * mapping of points and rectangles. The expected values pin one convention: x' = a·x + c·y + tx
 * and y' = b·x + d·y + ty. The tests share no state.
 */
#include <gtest/gtest.h>

#include "math/AffineTransform.h"

using gx::AffineTransform;
using gx::Mat4;
using gx::Rect;
using gx::Vec2;

namespace {

AffineTransform make(float a, float b, float c, float d, float tx, float ty) {
    AffineTransform t;
    t.a = a;
    t.b = b;
    t.c = c;
    t.d = d;
    t.tx = tx;
    t.ty = ty;
    return t;
}

} // namespace

TEST(AffineTransform, ConcatAppliesFirstThenSecond) {
    // The origin shifts to (1, 0) and then doubles to (2, 0). In the reverse order scaling leaves
    // it in place and only the shift remains.
    const AffineTransform translate = make(1, 0, 0, 1, 1, 0);
    const AffineTransform scale = make(2, 0, 0, 2, 0, 0);
    Vec2 p = gx::PointApplyAffineTransform(Vec2(0, 0), gx::AffineTransformConcat(translate, scale));
    EXPECT_EQ(p.x, 2.0f);
    EXPECT_EQ(p.y, 0.0f);
    p = gx::PointApplyAffineTransform(Vec2(0, 0), gx::AffineTransformConcat(scale, translate));
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.y, 0.0f);
}

TEST(AffineTransform, InvertUndoesTheTransform) {
    // The determinant is 2·3 - 1·(-1) = 7, so an inverse exists; (1, 2) maps to (5, 0) and must
    // come back.
    const AffineTransform t = make(2, 1, -1, 3, 5, -7);
    const AffineTransform inv = gx::AffineTransformInvert(t);
    const Vec2 points[] = {{0, 0}, {1, 2}, {-3.5f, 10}};
    for (const Vec2& p : points) {
        const Vec2 back = gx::PointApplyAffineTransform(gx::PointApplyAffineTransform(p, t), inv);
        EXPECT_NEAR(back.x, p.x, 1e-5f);
        EXPECT_NEAR(back.y, p.y, 1e-5f);
    }
}

TEST(AffineTransform, PointIsComputedInDoublePrecision) {
    // 2^24 + 1 is not a float: summed in float the 1 would be lost before the translation cancels 2^24.
    const AffineTransform t = make(1, 0, 1, 1, -16777216.0f, 0);
    const Vec2 p = gx::PointApplyAffineTransform(Vec2(16777216.0f, 1.0f), t);
    EXPECT_EQ(p.x, 1.0f);
}

TEST(AffineTransform, RectUnderQuarterTurnSwapsWidthAndHeight) {
    // Maps (x, y) to (-y, x), so y in 0..2 becomes x in -2..0.
    const AffineTransform quarter = make(0, 1, -1, 0, 0, 0);
    const Rect r = gx::RectApplyAffineTransform(Rect(0, 0, 4, 2), quarter);
    EXPECT_TRUE(r.equals(Rect(-2, 0, 2, 4)));
}

TEST(AffineTransform, Mat4Conversions) {
    Mat4 full;
    for (int i = 0; i < 16; ++i)
        full.m[i] = static_cast<float>(i + 1);
    AffineTransform t;
    gx::affineTransformFromMat4(full, &t);
    EXPECT_EQ(t.a, 1.0f);
    EXPECT_EQ(t.b, 2.0f);
    EXPECT_EQ(t.c, 5.0f);
    EXPECT_EQ(t.d, 6.0f);
    EXPECT_EQ(t.tx, 13.0f);
    EXPECT_EQ(t.ty, 14.0f);

    // Starts from nonzero values so that an element the conversion fails to write shows up.
    Mat4 back = full;
    gx::mat4FromAffineTransform(t, &back);
    const float expected[16] = {1, 2, 0, 0, 5, 6, 0, 0, 0, 0, 1, 0, 13, 14, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(back.m[i], expected[i]) << i;
}

TEST(AffineTransform, Mat4PointsAndRects) {
    Mat4 m;
    Mat4::createTranslation(10, 20, 30, &m);
    // The scale reaches the point first: (1, 1) becomes (2, -1), then (12, 19).
    m.scale(2, -1, 1);
    const Vec2 p = gx::PointApplyTransform(Vec2(1, 1), m);
    EXPECT_EQ(p.x, 12.0f);
    EXPECT_EQ(p.y, 19.0f);
    // The y flip turns the rectangle upside down: the result is still normalised.
    EXPECT_TRUE(gx::RectApplyTransform(Rect(0, 0, 3, 4), m).equals(Rect(10, 16, 6, 4)));
}
