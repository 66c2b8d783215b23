// Expected values were computed independently in double precision or exact rationals (Gauss-Jordan
// elimination for inverses, textbook projection and camera formulas, Rodrigues rotations) and pasted in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "math/Mat4.h"
#include "math/MathUtil.h"

using gx::Mat4;
using gx::Quaternion;
using gx::Vec3;
using gx::Vec4;

namespace {

// Copies the 16 values in storage order, column after column, unlike the overload of set with 16
// separate arguments, which takes them row by row. The tables here are therefore written as
// columns, with the translation in elements 12 to 14.
Mat4 fromStorage(const float (&v)[16]) {
    Mat4 m;
    m.set(v);
    return m;
}

// Relative tolerance for values of magnitude above 1, absolute below.
void expectMatNear(const Mat4& actual, const float (&expected)[16], float tol = 2e-6f) {
    // An expected 25 with tol 2e-6 may be off by 5e-5, while an expected 0.25 may be off by 2e-6.
    // A tol of 0 demands equal values, though 0 and -0 still count as equal.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected[i], tol * std::max(1.0f, std::fabs(expected[i])))
            << "element " << i;
}

// Compares without tolerance, for results that must be untouched copies or must come from the same
// arithmetic.
void expectMatEq(const Mat4& a, const Mat4& b) {
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(a.m[i], b.m[i]) << "element " << i;
}

// A quaternion and its negation are the same rotation.
void expectSameRotation(const Quaternion& q, const float (&e)[4], float tol = 2e-6f) {
    // The sign of the dot product tells whether q lies on the same side as the expected quaternion
    // or on the opposite one. Comparing the components directly would reject (0, 0, 0, -1) against
    // (0, 0, 0, 1), although both are the identity rotation.
    const float sign = (q.x * e[0] + q.y * e[1] + q.z * e[2] + q.w * e[3]) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(q.x, sign * e[0], tol);
    EXPECT_NEAR(q.y, sign * e[1], tol);
    EXPECT_NEAR(q.z, sign * e[2], tol);
    EXPECT_NEAR(q.w, sign * e[3], tol);
}

// The entries are small binary fractions, so their products and sums are exact in float and the
// products below can be compared with zero tolerance.
const float kA[16] = {1.0f, -2.0f, 0.0f,  0.25f, 2.0f, 0.5f, 3.0f, -4.0f,
                      3.0f, 7.0f,  -1.0f, 2.0f,  4.0f, 1.0f, 2.0f, 1.0f};
const float kB[16] = {2.0f, 1.0f, -3.0f, 4.0f,  -1.0f, 1.0f, 0.5f, 2.0f,
                      0.0f, 1.0f, 2.0f,  -1.0f, 3.0f,  1.0f, 0.0f, 5.0f};
// A times B with B acting first on column vectors. Element 0 is row 0 of A with column 0 of B: 1·2
// + 2·1 + 3·(-3) + 4·4 = 11.
const float kAB[16] = {11.0f, -20.5f, 14.0f, -5.5f, 10.5f, 8.0f,  6.5f,  -1.25f,
                       4.0f,  13.5f,  -1.0f, -1.0f, 25.0f, -0.5f, 13.0f, 1.75f};
// The opposite order gives another matrix: element 0 is 2·1 - 1·(-2) + 0·0 + 3·0.25 = 4.75. Having
// both tables exposes swapped operands.
const float kBA[16] = {4.75f, -0.75f, -4.0f, 1.25f, -8.5f, 1.5f, 0.25f, -14.0f,
                       5.0f,  11.0f,  -7.5f, 37.0f, 10.0f, 8.0f, -7.5f, 21.0f};

} // namespace

TEST(Mat4, DefaultIsIdentityAndSetTakesRowOrder) {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Mat4 m;
    // A byte comparison is stricter than a float one: a -0 among the zeros would fail it.
    EXPECT_EQ(0, std::memcmp(m.m, identity, sizeof identity));
    EXPECT_EQ(0, std::memcmp(Mat4::IDENTITY.m, identity, sizeof identity));

    // The arguments are read as rows but stored as columns, so 5, which opens the second row,
    // lands in element 1, and 4, which closes the first row, lands in element 12.
    m.set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_EQ(m.m[1], 5.0f);
    EXPECT_EQ(m.m[4], 2.0f);
    EXPECT_EQ(m.m[12], 4.0f);
    EXPECT_EQ(m.m[15], 16.0f);
    m.setIdentity();
    EXPECT_EQ(0, std::memcmp(m.m, identity, sizeof identity));
}

TEST(Mat4, MultiplyIsColumnMajorProductAndAllowsAliasing) {
    const Mat4 a = fromStorage(kA);
    const Mat4 b = fromStorage(kB);
    Mat4 dst;
    Mat4::multiply(a, b, &dst);
    expectMatNear(dst, kAB, 0.0f);
    Mat4::multiply(b, a, &dst);
    expectMatNear(dst, kBA, 0.0f);

    Mat4 inPlace = a;
    // The member form multiplies on the right: the result is this · b, not b · this.
    inPlace.multiply(b);
    expectMatNear(inPlace, kAB, 0.0f);

    // Destination is the right-hand input.
    Mat4 right = b;
    // A product written straight into the destination would overwrite elements of the right
    // operand that later columns or rows still need.
    Mat4::multiply(a, right, &right);
    expectMatNear(right, kAB, 0.0f);

    Mat4 square = a;
    // Here both inputs and the destination are one matrix. No table holds A · A, so the reference
    // is the same product written to a separate destination.
    Mat4::multiply(square, square, &square);
    Mat4 expected;
    Mat4::multiply(a, a, &expected);
    expectMatEq(square, expected);
}

TEST(Mat4, ScalarAndTransposeKernelsAllowAliasing) {
    float m[16];
    std::memcpy(m, kA, sizeof m);
    // Source and destination are the same array. Scaling by -2 is exact in float, so plain
    // equality holds.
    gx::MathUtil::multiplyMatrix(m, -2.0f, m);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], kA[i] * -2.0f);

    // kA is not symmetric, so a transpose that does nothing fails: element 4 of the result must be
    // kA[1] = -2, where kA[4] is 2.
    Mat4 t = fromStorage(kA);
    t.transpose();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(t.m[c * 4 + r], kA[r * 4 + c]);
}

TEST(Mat4, InverseTable) {
    struct Case {
        const char* name;
        float input[16];
        float inverse[16];
    };
    // The dense row has determinant 420, and its first inverse element is the cofactor 179 over
    // 420, about 0.42619. The tiny row is diagonal, so its determinant is its first element and
    // the inverse holds 1 / 3e-37, about 3.33e36, which still fits in a float.
    const Case cases[] = {
        {"translation",
         {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 2.0f, 3.0f, 1.0f},
         {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, -1.0f, -2.0f, -3.0f, 1.0f}},
        {"dense",
         {4.0f, 0.0f, 3.0f, 1.0f, 7.0f, 5.0f, 1.0f, 0.0f, 2.0f, -1.0f, 6.0f, 2.0f, 3.0f, 2.0f, -2.0f, 5.0f},
         {0.426190476f, -0.0404761905f, -0.207142857f, -0.00238095238f, -0.557142857f, 0.242857143f,
          0.242857143f, 0.0142857143f, -0.197619048f, 0.069047619f, 0.235714286f, -0.0547619048f,
          -0.111904762f, -0.0452380952f, 0.121428571f, 0.173809524f}},
        {"rotate-scale-translate",
         {1.56551111f, 1.09759772f, -0.586902201f, 0.0f, -0.240977213f, 0.416444451f, 0.136029437f, 0.0f,
          1.1811533f, -0.214576647f, 2.74933338f, 0.0f, 5.0f, -3.0f, 2.0f, 1.0f},
         {0.391377781f, -0.963908824f, 0.131239252f, 0.0f, 0.274399431f, 1.66577777f, -0.0238418455f, 0.0f,
          -0.146725548f, 0.54411775f, 0.305481477f, 0.0f, -0.840239514f, 8.72864192f, -1.33868475f, 1.0f}},
        {"perspective",
         {1.15470052f, 0.0f, 0.0f, 0.0f, 0.0f, 1.73205078f, 0.0f, 0.0f, 0.0f, 0.0f, -1.02020204f, -1.0f, 0.0f,
          0.0f, -2.02020192f, 0.0f},
         {0.866025419f, 0.0f, 0.0f, 0.0f, 0.0f, 0.57735028f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -0.495000024f,
          0.0f, 0.0f, -1.0f, 0.505000035f}},
        // Just above the singularity threshold: still inverted.
        {"tiny determinant 3e-37",
         {2.99999997e-37f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
          1.0f},
         {3.33333336e+36f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
          1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mat4 m = fromStorage(c.input);
        // A failed ASSERT leaves the whole test, so the rows after it are not run; the trace names
        // the row that stopped it.
        ASSERT_TRUE(m.inverse());
        expectMatNear(m, c.inverse, 1e-5f);
        // getInversed works on a copy and must agree with the in-place inverse, so it gets a fresh
        // matrix and not the one already inverted.
        expectMatNear(fromStorage(c.input).getInversed(), c.inverse, 1e-5f);
    }
}

TEST(Mat4, InverseRefusesNearlySingularAndLeavesMatrix) {
    // For the diagonal rows the determinant is the first element. 2e-37 must be refused and 3e-37
    // in the table above must be accepted, so the comparison with the threshold includes the
    // threshold itself.
    const float singular[][16] = {
        {1e-38f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
        {2e-37f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, // exactly at the threshold
        {1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 5, 6, 7, 1},      // two proportional columns
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& s : singular) {
        Mat4 m = fromStorage(s);
        EXPECT_FALSE(m.inverse());
        expectMatEq(m, fromStorage(s));
        // On refusal getInversed hands back the original values, not an identity matrix. A caller
        // who needs to know whether the inversion worked has to use inverse and its result.
        expectMatEq(fromStorage(s).getInversed(), fromStorage(s));
    }
}

TEST(Mat4, DeterminantOfKnownMatrices) {
    // det(A) = -135 and det(dense) = 420, by exact cofactor expansion.
    EXPECT_FLOAT_EQ(fromStorage(kA).determinant(), -135.0f);
    // The same matrix as the dense row of the inverse table, so a wrong determinant here points to
    // the cause of a wrong inverse there.
    const float dense[16] = {4, 0, 3, 1, 7, 5, 1, 0, 2, -1, 6, 2, 3, 2, -2, 5};
    EXPECT_FLOAT_EQ(fromStorage(dense).determinant(), 420.0f);
}

TEST(Mat4, PerspectiveTable) {
    struct Case {
        float fov, aspect, zNear, zFar;
        float expected[16];
    };
    // The field of view is vertical and in degrees. For the first row element 5 is 1 / tan(30°) =
    // 1.73205 and element 0 is that divided by the aspect 1.5. Elements 10 and 14 are -(100 + 1) /
    // 99 and -2·100·1 / 99, which send the near plane to depth -1 and the far plane to 1 after the
    // division by w = -z.
    const Case cases[] = {
        {60.0f,
         1.5f,
         1.0f,
         100.0f,
         {1.15470054f, 0.0f, 0.0f, 0.0f, 0.0f, 1.73205081f, 0.0f, 0.0f, 0.0f, 0.0f, -1.02020202f, -1.0f, 0.0f,
          0.0f, -2.02020202f, 0.0f}},
        {45.0f,
         1.77777779f,
         0.100000001f,
         1000.0f,
         {1.35799512f, 0.0f, 0.0f, 0.0f, 0.0f, 2.41421356f, 0.0f, 0.0f, 0.0f, 0.0f, -1.00020002f, -1.0f, 0.0f,
          0.0f, -0.200020005f, 0.0f}},
        {90.0f,
         1.0f,
         0.5f,
         10.0f,
         {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.10526316f, -1.0f, 0.0f, 0.0f,
          -1.05263158f, 0.0f}},
        {120.0f,
         0.75f,
         2.0f,
         3.0f,
         {0.769800359f, 0.0f, 0.0f, 0.0f, 0.0f, 0.577350269f, 0.0f, 0.0f, 0.0f, 0.0f, -5.0f, -1.0f, 0.0f,
          0.0f, -12.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fov);
        Mat4 m = fromStorage(kA); // every element must be overwritten
        Mat4::createPerspective(c.fov, c.aspect, c.zNear, c.zFar, &m);
        expectMatNear(m, c.expected, 4e-6f);
    }
}

TEST(Mat4, PerspectiveWithDegenerateFieldOfViewLeavesDestination) {
    // Half of each angle is a multiple of 90 degrees, where the tangent is zero or has no finite
    // value. In float the cosine of 90 degrees comes out near -4.4e-8, so a comparison with
    // exactly zero would miss the 180 degree case.
    for (float fov : {0.0f, 180.0f, -180.0f, 360.0f}) {
        SCOPED_TRACE(fov);
        Mat4 m = fromStorage(kA);
        Mat4::createPerspective(fov, 1.5f, 1.0f, 100.0f, &m);
        // The destination keeps its earlier contents, so a caller must not count on finding a
        // fresh projection or an identity there.
        expectMatEq(m, fromStorage(kA));
    }
}

TEST(Mat4, OrthographicTable) {
    struct Case {
        float l, r, b, t, n, f;
        float expected[16];
    };
    // Element 0 is 2 / (r - l), element 5 is 2 / (t - b) and element 10 is -2 / (f - n); for the
    // first row 2/960, 2/640 and -2/2048. The last column recentres the box: -(0 + 960) / 960 =
    // -1. Swapped bounds are legal and only flip signs, as 2 / (-10 - 10) = -0.1 in the last row
    // shows.
    const Case cases[] = {
        {0.0f,
         960.0f,
         0.0f,
         640.0f,
         -1024.0f,
         1024.0f,
         {0.00208333333f, 0.0f, 0.0f, 0.0f, 0.0f, 0.003125f, 0.0f, 0.0f, 0.0f, 0.0f, -0.0009765625f, 0.0f,
          -1.0f, -1.0f, -0.0f, 1.0f}},
        {-2.0f,
         2.0f,
         -1.5f,
         1.5f,
         0.100000001f,
         100.0f,
         {0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.666666667f, 0.0f, 0.0f, 0.0f, 0.0f, -0.02002002f, 0.0f, -0.0f,
          -0.0f, -1.002002f, 1.0f}},
        // Mirrored on every axis.
        {10.0f,
         -10.0f,
         5.0f,
         -5.0f,
         1.0f,
         -1.0f,
         {-0.1f, 0.0f, 0.0f, 0.0f, 0.0f, -0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        // Starting from kA, whose entries are mostly nonzero, shows up any element the builder
        // leaves unwritten.
        Mat4 m = fromStorage(kA);
        Mat4::createOrthographicOffCenter(c.l, c.r, c.b, c.t, c.n, c.f, &m);
        expectMatNear(m, c.expected, 1e-6f);
    }
}

TEST(Mat4, LookAtTable) {
    struct Case {
        Vec3 eye, target, up;
        float expected[16];
    };
    // Elements 0, 4 and 8 hold the camera's x axis, and the elements one and two places further
    // hold y and z. The z axis points from target to eye: (4, 2, 4.5) normalised gives 0.6305,
    // 0.3152, 0.7093 in the third row. Element 12 is minus the dot product of the x axis with the
    // eye, here -2.236.
    const Case cases[] = {
        {{0.0f, 0.0f, 10.0f},
         {0.0f, 0.0f, 0.0f},
         {0.0f, 1.0f, 0.0f},
         {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, -10.0f, 1.0f}},
        // The default 2D camera over a 960x640 design.
        {{480.0f, 320.0f, 554.255981f},
         {480.0f, 320.0f, 0.0f},
         {0.0f, 1.0f, 0.0f},
         {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, -480.0f, -320.0f,
          -554.255981f, 1.0f}},
        // An up vector that is neither unit length nor perpendicular to the view direction.
        {{3.0f, 4.0f, 5.0f},
         {-1.0f, 2.0f, 0.5f},
         {0.0f, 0.0f, 2.0f},
         {-0.447213595f, -0.634416639f, 0.630488325f, 0.0f, 0.894427191f, -0.31720832f, 0.315244162f, 0.0f,
          0.0f, 0.704907377f, 0.709299366f, 0.0f, -2.23606798f, -0.352453688f, -6.69893845f, 1.0f}},
        {{1.0f, -2.0f, 3.0f},
         {4.0f, 5.0f, -6.0f},
         {0.300000012f, 1.0f, 0.200000003f},
         {0.949940058f, 0.181288956f, -0.254456679f, 0.0f, -0.301423297f, 0.74607373f, -0.593732251f, 0.0f,
          0.0822063433f, 0.64070922f, 0.763370037f, 0.0f, -1.79940568f, -0.611269156f, -3.22311793f, 1.0f}},
    };
    for (const Case& c : cases) {
        Mat4 m = fromStorage(kA);
        Mat4::createLookAt(c.eye, c.target, c.up, &m);
        expectMatNear(m, c.expected, 4e-6f);
    }
}

TEST(Mat4, RotationAboutAxisTable) {
    struct Case {
        Vec3 axis;
        float angle;
        float expected[16];
    };
    // Angles are in radians and the axis may have any nonzero length. For axis (1, 2, 3) the
    // squared length is 14, so element 0 is cos 30° + (1 - cos 30°) / 14 = 0.8756. A positive
    // angle about z turns x towards y, which puts +1 in element 1.
    const Case cases[] = {
        {{0.0f, 0.0f, 1.0f},
         1.57079637f,
         {0.0f, 1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},
        {{1.0f, 2.0f, 3.0f},
         0.52359879f,
         {0.875595018f, 0.420031091f, -0.2385524f, 0.0f, -0.381752635f, 0.90430386f, 0.191048305f, 0.0f,
          0.295970084f, -0.0762129369f, 0.95215193f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},
        {{0.0f, 5.0f, 0.0f},
         -0.785398185f,
         {0.707106781f, 0.0f, 0.707106781f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, -0.707106781f, 0.0f, 0.707106781f,
          0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},
        {{-2.0f, 1.0f, 0.5f},
         3.49065852f,
         {0.538168424f, -0.813565436f, -0.220195433f, 0.0f, -0.664295608f, -0.57022736f, 0.483272287f, 0.0f,
          -0.518735089f, -0.113807026f, -0.847326306f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        Mat4 m = fromStorage(kA);
        Mat4::createRotation(c.axis, c.angle, &m);
        expectMatNear(m, c.expected, 2e-6f);

        // The quaternion of the same rotation builds the same matrix.
        Mat4::createRotation(Quaternion(c.axis, c.angle), &m);
        expectMatNear(m, c.expected, 2e-6f);
    }
}

TEST(Mat4, RotationAboutZeroAxisIsScaledIdentity) {
    Mat4 m;
    const float angle = 0.7f;
    Mat4::createRotation(Vec3(0, 0, 0), angle, &m);
    const float c = std::cos(angle);
    // With no axis the terms built from it vanish and only the cosine on the diagonal remains. The
    // result is therefore not a rotation: it shrinks points to about 0.765 of their size, so
    // callers who want an identity must catch a zero axis themselves.
    const float expected[16] = {c, 0, 0, 0, 0, c, 0, 0, 0, 0, c, 0, 0, 0, 0, 1};
    expectMatNear(m, expected, 0.0f);
}

TEST(Mat4, AxisRotationsAndComposites) {
    Mat4 m;
    Mat4::createRotationX(0.5f, &m);
    // The y axis turns towards z, so column 1 becomes (0, cos, sin). The minus sign belongs in
    // element 9; exchanging 6 and 9 would reverse the turn.
    EXPECT_FLOAT_EQ(m.m[5], std::cos(0.5f));
    EXPECT_FLOAT_EQ(m.m[6], std::sin(0.5f));
    EXPECT_FLOAT_EQ(m.m[9], -std::sin(0.5f));
    Mat4::createRotationZ(0.5f, &m);
    EXPECT_FLOAT_EQ(m.m[1], std::sin(0.5f));
    EXPECT_FLOAT_EQ(m.m[4], -std::sin(0.5f));

    // translate then scale: the scale acts first on points.
    Mat4 ts;
    // Each call multiplies on the right, so the last one added acts first: (1, 1, 1) scales to (2,
    // 3, 4) and then moves to (3, 5, 7).
    ts.translate(1, 2, 3);
    ts.scale(2, 3, 4);
    Vec3 p(1, 1, 1);
    ts.transformPoint(&p);
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(p.y, 5.0f);
    EXPECT_FLOAT_EQ(p.z, 7.0f);

    // rotateX into a destination equals this · rotationX; the source is unchanged.
    const Mat4 a = fromStorage(kA);
    Mat4 viaRotateX;
    a.rotateX(0.3f, &viaRotateX);
    Mat4 r, expected;
    Mat4::createRotationX(0.3f, &r);
    Mat4::multiply(a, r, &expected);
    expectMatEq(viaRotateX, expected);
    expectMatEq(a, fromStorage(kA));

    Mat4 rotated = a;
    // The axis has length 2 while the reference uses length 1. Normalising (0, 0, 2) gives exactly
    // (0, 0, 1), so the matrices can be compared without tolerance.
    rotated.rotate(Vec3(0, 0, 2), 0.4f);
    Mat4::createRotation(Vec3(0, 0, 1), 0.4f, &r);
    Mat4::multiply(a, r, &expected);
    expectMatEq(rotated, expected);
}

TEST(Mat4, TransformVectorIgnoresTranslationAndPointAppliesIt) {
    Mat4 t;
    Mat4::createTranslation(Vec3(5, 6, 7), &t);
    Vec3 v(1, 0, 0);
    // A Vec3 passed here counts as a direction with w = 0, so the translation column adds nothing;
    // transformPoint uses w = 1 and adds all of it.
    t.transformVector(&v);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    Vec3 p(1, 0, 0);
    t.transformPoint(&p);
    EXPECT_EQ(p.x, 6.0f);
    EXPECT_EQ(p.y, 6.0f);
    EXPECT_EQ(p.z, 7.0f);

    // A projective matrix: the fourth component is dropped, never divided by.
    const Mat4 a = fromStorage(kA);
    Vec3 q;
    // The fourth component would be 0.25 - 8 + 6 + 1 = -0.75. Dividing by it would turn x = 18
    // into -24, so a caller who needs perspective must use the Vec4 form and divide afterwards.
    a.transformPoint(Vec3(1, 2, 3), &q);
    EXPECT_FLOAT_EQ(q.x, 1 + 2 * 2 + 3 * 3 + 4);
    EXPECT_FLOAT_EQ(q.y, -2 + 0.5f * 2 + 7 * 3 + 1);
    EXPECT_FLOAT_EQ(q.z, 0 + 3 * 2 - 1 * 3 + 2);

    // A Vec4 brings its own w: the translation column is multiplied by 4, giving x = 30, and the
    // resulting w = 2.25 is kept.
    Vec4 w(1, 2, 3, 4);
    a.transformVector(&w);
    EXPECT_FLOAT_EQ(w.x, 1 + 2 * 2 + 3 * 3 + 4 * 4);
    EXPECT_FLOAT_EQ(w.w, 0.25f - 4 * 2 + 2 * 3 + 1 * 4);
}

TEST(Mat4, DecomposeTable) {
    // Built as translation · rotation(axis, angle) · scale; the expected rotation is the axis-angle
    // quaternion (up to sign). The 180-degree rows take each of the non-trace branches.
    struct Case {
        float m[16];
        float scale[3], rotation[4], translation[3];
    };
    // The scale is the length of each of the first three columns, and the rotation is read once
    // those lengths are divided out. In a half turn the rotation's diagonal sums to -1, as 1 - 1 -
    // 1 does about x, so w = sqrt(1 + trace) / 2 is zero and cannot serve as a divisor. The other
    // components must then come from the largest diagonal element.
    const Case cases[] = {
        {{0.875595033f, 0.420031101f, -0.238552406f, 0.0f, -0.38175264f, 0.904303849f, 0.191048309f, 0.0f,
          0.295970082f, -0.0762129351f, 0.952151954f, 0.0f, 1.0f, 2.0f, 3.0f, 1.0f},
         {1.0f, 1.0f, 1.0f},
         {0.0691722994f, 0.138344599f, 0.207516898f, 0.965925826f},
         {1.0f, 2.0f, 3.0f}},
        {{-1.96961546f, 0.0f, -0.347296357f, 0.0f, 0.0f, 3.0f, 0.0f, 0.0f, 0.694592714f, 0.0f, -3.93923092f,
          0.0f, -4.0f, 0.5f, 8.0f, 1.0f},
         {2.0f, 3.0f, 4.0f},
         {0.0f, 0.996194698f, 0.0f, 0.0871557427f},
         {-4.0f, 0.5f, 8.0f}},
        {{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -2.0f, 2.44929371e-16f, 0.0f, 0.0f, -1.22464685e-16f, -1.0f, 0.0f,
          0.0f, 0.0f, 0.0f, 1.0f},
         {1.0f, 2.0f, 1.0f},
         {1.0f, 0.0f, 0.0f, 0.0f},
         {0.0f, 0.0f, 0.0f}},
        {{-0.5f, 0.0f, -6.12323426e-17f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 6.12323426e-17f, 0.0f, -0.5f, 0.0f,
          0.0f, 0.0f, 0.0f, 1.0f},
         {0.5f, 0.5f, 0.5f},
         {0.0f, 1.0f, 0.0f, 0.0f},
         {0.0f, 0.0f, 0.0f}},
        {{-3.0f, 3.67394029e-16f, 0.0f, 0.0f, -1.22464685e-16f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f,
          7.0f, 7.0f, 7.0f, 1.0f},
         {3.0f, 1.0f, 2.0f},
         {0.0f, 0.0f, 1.0f, 0.0f},
         {7.0f, 7.0f, 7.0f}},
        {{2.22044605e-16f, 1.0f, -8.6595606e-17f, 0.0f, 1.0f, 2.22044605e-16f, 8.6595606e-17f, 0.0f,
          8.6595606e-17f, -8.6595606e-17f, -1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f},
         {1.0f, 1.0f, 1.0f},
         {0.707106781f, 0.707106781f, 0.0f, 0.0f},
         {0.0f, 1.0f, 0.0f}},
        {{0.781060636f, -1.18479383f, -0.486012101f, 0.0f, 0.0536777712f, -0.0615403913f, 0.236286849f, 0.0f,
          -4.95776939f, -3.3702786f, 0.248485103f, 0.0f, 2.0f, -2.0f, 1.0f, 1.0f},
         {1.5f, 0.25f, 6.0f},
         {-0.656782778f, 0.218927593f, 0.437855185f, -0.573576436f},
         {2.0f, -2.0f, 1.0f}},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row++);
        const Mat4 m = fromStorage(c.m);
        Vec3 s, t;
        Quaternion q;
        ASSERT_TRUE(m.decompose(&s, &q, &t));
        // The tolerance grows with the expected scale, which works because the scales in this
        // table are positive.
        EXPECT_NEAR(s.x, c.scale[0], 4e-6f * c.scale[0]);
        EXPECT_NEAR(s.y, c.scale[1], 4e-6f * c.scale[1]);
        EXPECT_NEAR(s.z, c.scale[2], 4e-6f * c.scale[2]);
        expectSameRotation(q, c.rotation, 4e-6f);
        // The translation is read directly from the last column, so it must match exactly.
        EXPECT_EQ(t.x, c.translation[0]);
        EXPECT_EQ(t.y, c.translation[1]);
        EXPECT_EQ(t.z, c.translation[2]);

        Quaternion only;
        // getRotation must give the same answer without the other outputs. Its sign may differ
        // from the table, as for the last row, whose expected w is negative.
        ASSERT_TRUE(m.getRotation(&only));
        expectSameRotation(only, c.rotation, 4e-6f);
    }
}

TEST(Mat4, DecomposeMirroredAxesGivesNegativeZScale) {
    Mat4 m;
    m.m[0] = 2;
    m.m[5] = 3;
    m.m[10] = -4;
    Vec3 s;
    // The nines are a marker: the zero tolerance below fails if the rotation is never written.
    Quaternion q(9, 9, 9, 9);
    ASSERT_TRUE(m.decompose(&s, &q, nullptr));
    // Column lengths alone give 2, 3 and 4 and hide the mirroring, but the determinant -24 is
    // negative. The sign goes to the z scale, and dividing the z column by -4 leaves a proper
    // rotation, here the identity.
    EXPECT_EQ(s.x, 2.0f);
    EXPECT_EQ(s.y, 3.0f);
    EXPECT_EQ(s.z, -4.0f);
    expectSameRotation(q, {0, 0, 0, 1}, 0.0f);
}

TEST(Mat4, DecomposeZeroAxisFailsAfterWritingScaleAndTranslation) {
    Mat4 m;
    m.m[5] = 0; // the y axis collapses
    m.m[12] = 4;
    // Marker values separate outputs that were written from those left alone when the call fails.
    Vec3 s(9, 9, 9), t;
    Quaternion q(5, 6, 7, 8);
    // A rotation needs each axis divided by its length, which is impossible for a length of 0.
    // Scale and translation are already stored by then, so a false result does not mean the
    // outputs are unchanged.
    EXPECT_FALSE(m.decompose(&s, &q, &t));
    EXPECT_EQ(s.x, 1.0f);
    EXPECT_EQ(s.y, 0.0f);
    EXPECT_EQ(s.z, 1.0f);
    EXPECT_EQ(t.x, 4.0f);
    EXPECT_EQ(q.x, 5.0f); // rotation untouched
    EXPECT_EQ(q.w, 8.0f);

    // Without a rotation output the same matrix decomposes.
    EXPECT_TRUE(m.decompose(&s, nullptr, nullptr));
    // Every output is optional. With none requested the call still succeeds on this matrix, so
    // true does not prove that a rotation could be extracted from it.
    EXPECT_TRUE(m.decompose(nullptr, nullptr, nullptr));
}
