/*
 * Checks the gx vector, size and quaternion types by building small values, calling one operation
 * and comparing the fields with results worked out by hand. Exact comparisons stand where the
 * result must carry no rounding, and tolerances where sines, cosines or square roots are involved.
 * The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/Quaternion.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

using gx::Quaternion;
using gx::Size;
using gx::Vec2;
using gx::Vec3;
using gx::Vec4;

TEST(Vec2, NormalizeRefusesTinyVectorsAndScalesOthers) {
    Vec2 zero;
    zero.normalize();
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);

    // Squaring 1e-38 underflows to zero in float, so dividing by a length built from squares would
    // give infinity. The vector has to come back untouched instead.
    Vec2 tiny(1e-38f, 0.0f);
    tiny.normalize();
    EXPECT_EQ(tiny.x, 1e-38f);

    Vec2 unit(0.0f, -1.0f);
    unit.normalize();
    EXPECT_EQ(unit.y, -1.0f);

    const Vec2 v(3.0f, 4.0f);
    const Vec2 n = v.getNormalized();
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.y, 0.8f);
    EXPECT_EQ(v.x, 3.0f); // the copy form leaves the source alone
    EXPECT_FLOAT_EQ(v.length(), 5.0f);
    EXPECT_FLOAT_EQ(Vec2(1, 1).distance(Vec2(4, 5)), 5.0f);
}

TEST(Vec2, EqualsIsStrictlyBelowEpsilon) {
    // The difference here is exactly the float epsilon, and that already counts as different; 1e-7
    // lies just below it and passes.
    EXPECT_FALSE(Vec2(0, 0).equals(Vec2(1.1920929e-7f, 0)));
    EXPECT_FALSE(Vec2(0, 0).equals(Vec2(0, -1.1920929e-7f)));
    EXPECT_TRUE(Vec2(0, 0).equals(Vec2(1e-7f, 0)));
    EXPECT_TRUE(Vec2(0, 0).equals(Vec2(-1e-7f, 1e-7f)));
}

TEST(Vec2, RotateByAngleAboutPivot) {
    const float halfPi = 1.57079637f;
    Vec2 r = Vec2(1, 0).rotateByAngle(Vec2(0, 0), halfPi);
    EXPECT_NEAR(r.x, 0.0f, 1e-7f);
    EXPECT_NEAR(r.y, 1.0f, 1e-7f);

    // The offset from the pivot is (2, 0); half a turn makes it (-2, 0), and adding the pivot (1,
    // 1) back gives (-1, 1). The tolerance is wider because the rounding error of pi is scaled by
    // the offset.
    r = Vec2(3, 1).rotateByAngle(Vec2(1, 1), 2 * halfPi);
    EXPECT_NEAR(r.x, -1.0f, 1e-6f);
    EXPECT_NEAR(r.y, 1.0f, 1e-6f);

    // A point on its own pivot has a zero offset, so the angle cannot matter and the comparison is
    // exact.
    r = Vec2(7, -2).rotateByAngle(Vec2(7, -2), 1.0f);
    EXPECT_EQ(r.x, 7.0f);
    EXPECT_EQ(r.y, -2.0f);
}

TEST(Vec2, IsLineIntersect) {
    float s = -1, t = -1;
    // s runs along the first line and t along the second: (0, 0) + 0.5 * (1, 1) and (0, 1) + 0.5 *
    // (1, -1) both give (0.5, 0.5).
    EXPECT_TRUE(Vec2::isLineIntersect(Vec2(0, 0), Vec2(1, 1), Vec2(0, 1), Vec2(1, 0), &s, &t));
    EXPECT_FLOAT_EQ(s, 0.5f);
    EXPECT_FLOAT_EQ(t, 0.5f);

    // Lines, not segments: the crossing may lie outside both.
    EXPECT_TRUE(Vec2::isLineIntersect(Vec2(0, 0), Vec2(1, 0), Vec2(4, 1), Vec2(4, 2), &s, &t));
    // The lines meet at (4, 0): four lengths along the first, and one length backwards from (4, 1)
    // on the second.
    EXPECT_FLOAT_EQ(s, 4.0f);
    EXPECT_FLOAT_EQ(t, -1.0f);
    EXPECT_TRUE(Vec2::isLineIntersect(Vec2(0, 0), Vec2(1, 0), Vec2(4, 1), Vec2(4, 2)));

    // Marker values: the refusals below must leave both outputs unwritten, so 9 has to survive all
    // four calls.
    s = t = 9;
    EXPECT_FALSE(Vec2::isLineIntersect(Vec2(2, 2), Vec2(2, 2), Vec2(0, 1), Vec2(1, 0), &s, &t));
    EXPECT_FALSE(Vec2::isLineIntersect(Vec2(0, 0), Vec2(1, 1), Vec2(3, 3), Vec2(3, 3), &s, &t));
    EXPECT_FALSE(Vec2::isLineIntersect(Vec2(0, 0), Vec2(1, 1), Vec2(0, 1), Vec2(1, 2), &s, &t)); // parallel
    EXPECT_FALSE(Vec2::isLineIntersect(Vec2(0, 0), Vec2(1, 1), Vec2(2, 2), Vec2(5, 5), &s, &t)); // same line
    EXPECT_EQ(s, 9.0f);
    EXPECT_EQ(t, 9.0f);
}

TEST(Vec3, FromColorIgnoresTopByte) {
    for (unsigned int top : {0x00u, 0xABu, 0xFFu}) {
        const Vec3 c = Vec3::fromColor((top << 24) | 0xFF8000u);
        EXPECT_EQ(c.x, 1.0f);
        EXPECT_FLOAT_EQ(c.y, 128.0f / 255.0f);
        EXPECT_EQ(c.z, 0.0f);
    }
}

TEST(Vec3, CrossDotNormalizeSubtract) {
    Vec3 a(1, 2, 3);
    const Vec3 b(4, 5, 6);
    EXPECT_EQ(Vec3::dot(a, b), 32.0f);
    EXPECT_EQ(a.dot(b), 32.0f);

    // The result is (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3). Storing x straight into a
    // before y is computed would turn y into 3*4 - (-3)*6 = 30.
    Vec3::cross(a, b, &a); // destination is an input
    EXPECT_EQ(a.x, -3.0f);
    EXPECT_EQ(a.y, 6.0f);
    EXPECT_EQ(a.z, -3.0f);

    Vec3 x(1, 0, 0);
    x.cross(Vec3(0, 1, 0));
    EXPECT_EQ(x.z, 1.0f); // right-handed

    Vec3 zero;
    zero.normalize();
    EXPECT_EQ(zero.x, 0.0f);
    const Vec3 n = Vec3(0, 3, 4).getNormalized();
    EXPECT_FLOAT_EQ(n.y, 0.6f);
    EXPECT_FLOAT_EQ(n.z, 0.8f);

    Vec3 d;
    Vec3::subtract(Vec3(5, 5, 5), Vec3(1, 2, 3), &d);
    EXPECT_EQ(d.x, 4.0f);
    EXPECT_EQ(d.y, 3.0f);
    EXPECT_EQ(d.z, 2.0f);
}

TEST(Vec4, FromColorReadsBytesFromTheTop) {
    // Here the top byte becomes x, whereas Vec3::fromColor skips it and starts with the next one.
    const Vec4 c = Vec4::fromColor(0xFF804020u);
    EXPECT_EQ(c.x, 1.0f);
    EXPECT_FLOAT_EQ(c.y, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.z, 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.w, 32.0f / 255.0f);

    Vec4 v(1, 2, 3, 4);
    v.subtract(Vec4(1, 1, 1, 1));
    EXPECT_EQ(v.w, 3.0f);
    v.set(5, 6, 7, 8);
    EXPECT_EQ(v.x, 5.0f);
}

TEST(Size, ArithmeticAndStrictEquality) {
    const Size s(4, 6);
    EXPECT_TRUE((s + Size(1, 1)).equals(Size(5, 7)));
    EXPECT_TRUE((s - Size(1, 1)).equals(Size(3, 5)));
    EXPECT_TRUE((s * 0.5f).equals(Size(2, 3)));
    EXPECT_TRUE((s / 2.0f).equals(Size(2, 3)));
    EXPECT_FALSE(Size(0, 0).equals(Size(0, 1.1920929e-7f)));
    EXPECT_TRUE(Size(0, 0).equals(Size(1e-7f, 0)));

    // Division by zero is not guarded: 4 / 0 and 6 / 0 follow the floating-point rules and give
    // infinity.
    const Size inf = s / 0.0f;
    EXPECT_TRUE(std::isinf(inf.width));
    EXPECT_TRUE(std::isinf(inf.height));
}

TEST(Quaternion, Constructors) {
    const Quaternion identity;
    EXPECT_EQ(identity.x, 0.0f);
    EXPECT_EQ(identity.w, 1.0f);

    const Quaternion q(1, 2, 3, 4);
    EXPECT_EQ(q.x, 1.0f);
    EXPECT_EQ(q.y, 2.0f);
    EXPECT_EQ(q.z, 3.0f);
    EXPECT_EQ(q.w, 4.0f);

    // 30 degrees about (1, 2, 3), normalised first: values from an independent computation.
    const Quaternion r(Vec3(1, 2, 3), 0.52359879f);
    // The axis has length sqrt(14), about 3.7417, and the half angle is 15 degrees, so x is
    // 0.258819 / 3.7417 and w is the cosine, 0.965926.
    EXPECT_NEAR(r.x, 0.0691722994f, 1e-7f);
    EXPECT_NEAR(r.y, 0.138344599f, 1e-7f);
    EXPECT_NEAR(r.z, 0.207516898f, 1e-7f);
    EXPECT_NEAR(r.w, 0.965925826f, 1e-7f);

    const Quaternion half(Vec3(0, 0, 5), 3.14159274f);
    EXPECT_NEAR(half.z, 1.0f, 1e-7f);
    EXPECT_NEAR(half.w, 0.0f, 1e-7f);
}
