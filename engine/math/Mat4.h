#pragma once

#include "math/Quaternion.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

namespace gx {

// A 4×4 float matrix stored column by column: row r, column c is m[c * 4 + r]; m[12..14] is the
// translation. Identity by default. Operations with a destination accept one of their inputs as it.
class Mat4 {
public:
    float m[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                   0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    static const Mat4 IDENTITY;

    constexpr Mat4() = default;

    // Sixteen values given row by row (m11, m12, ..., m44), stored column by column.
    void set(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
             float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44);
    // Sixteen floats in storage order.
    void set(const float* mat);
    void set(const Mat4& mat) { *this = mat; }
    void setIdentity() { *this = IDENTITY; }

    // A view matrix looking from eye at target.
    static void createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst);
    static void createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                             float upX, float upY, float upZ, Mat4* dst);
    // Field of view in degrees; a field of view that is a multiple of 180 degrees leaves dst untouched.
    static void createPerspective(float fieldOfView, float aspectRatio, float zNearPlane, float zFarPlane,
                                  Mat4* dst);
    static void createOrthographicOffCenter(float left, float right, float bottom, float top,
                                            float zNearPlane, float zFarPlane, Mat4* dst);
    static void createScale(float xScale, float yScale, float zScale, Mat4* dst);
    static void createRotation(const Quaternion& q, Mat4* dst);
    // Angle in radians; an axis of length 1e-6 or less is used as it is.
    static void createRotation(const Vec3& axis, float angle, Mat4* dst);
    static void createRotationX(float angle, Mat4* dst);
    static void createRotationZ(float angle, Mat4* dst);
    static void createTranslation(float x, float y, float z, Mat4* dst);
    static void createTranslation(const Vec3& translation, Mat4* dst);

    float determinant() const;
    // Splits into scale, rotation and translation (each may be null). False only when a rotation is
    // asked for and an axis is shorter than 2e-37; what was written before that stays written.
    bool decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const;
    bool getRotation(Quaternion* rotation) const;
    // A copy inverted; a singular matrix is returned unchanged.
    Mat4 getInversed() const;

    // False, and no change, when |determinant| <= 2e-37.
    bool inverse();
    // this = this · mat.
    void multiply(const Mat4& mat);
    static void multiply(const Mat4& m1, const Mat4& m2, Mat4* dst);
    void rotate(const Quaternion& q);
    void rotate(const Quaternion& q, Mat4* dst) const;
    void rotate(const Vec3& axis, float angle);
    void rotate(const Vec3& axis, float angle, Mat4* dst) const;
    void rotateX(float angle, Mat4* dst) const;
    void scale(float xScale, float yScale, float zScale);
    void scale(const Vec3& s);
    void translate(float x, float y, float z);
    void translate(const Vec3& t);
    void transpose();

    // dst = the first three components of this · (x, y, z, w).
    void transformVector(float x, float y, float z, float w, Vec3* dst) const;
    // A direction (w = 0): the translation is not applied.
    void transformVector(Vec3* vector) const;
    void transformVector(const Vec3& vector, Vec3* dst) const;
    // A point (w = 1): the translation is applied; the fourth component is dropped, not divided by.
    void transformPoint(Vec3* point) const;
    void transformPoint(const Vec3& point, Vec3* dst) const;
    void transformVector(Vec4* vector) const;
    void transformVector(const Vec4& vector, Vec4* dst) const;
};

} // namespace gx
