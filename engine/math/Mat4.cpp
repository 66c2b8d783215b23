/*
 * Builds, combines, inverts, splits and applies 4×4 transforms. The create functions fill a
 * destination matrix; the rotate, scale and translate members build such a matrix in a local and
 * multiply it on the right, so the new step acts on a vector before what the matrix already held.
 * Inversion and the determinant share one set of 2×2 minors, and decomposition uses the
 * determinant's sign to spot mirroring. Products, transposition and vector transforms are handed
 * to MathUtil, whose kernels finish reading before they write, which is what lets a destination be
 * an input.
 */
#include "math/Mat4.h"

#include <cmath>
#include <cstring>

#include "math/MathConstants.h"
#include "math/MathUtil.h"

namespace gx {

// Constant-initialised through the constexpr constructor, so it is valid during static initialisation.
const Mat4 Mat4::IDENTITY;

void Mat4::set(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
               float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44) {
    // Arguments arrive by row while storage runs by column, so m12 lands in m[4] and m14, the x
    // translation, in m[12].
    m[0] = m11;
    m[1] = m21;
    m[2] = m31;
    m[3] = m41;
    m[4] = m12;
    m[5] = m22;
    m[6] = m32;
    m[7] = m42;
    m[8] = m13;
    m[9] = m23;
    m[10] = m33;
    m[11] = m43;
    m[12] = m14;
    m[13] = m24;
    m[14] = m34;
    m[15] = m44;
}

void Mat4::set(const float* mat) {
    std::memcpy(m, mat, sizeof m);
}

void Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst) {
    createLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z, dst);
}

void Mat4::createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                        float upX, float upY, float upZ, Mat4* dst) {
    const Vec3 eye(eyeX, eyeY, eyeZ);
    Vec3 up(upX, upY, upZ);
    up.normalize();

    // The z axis points from the target back to the eye, so the view looks along −z.
    Vec3 zaxis;
    Vec3::subtract(eye, Vec3(targetX, targetY, targetZ), &zaxis);
    zaxis.normalize();

    Vec3 xaxis;
    // up must not be parallel to the view direction: the cross product would be zero and leave no
    // x axis.
    Vec3::cross(up, zaxis, &xaxis);
    xaxis.normalize();

    Vec3 yaxis;
    Vec3::cross(zaxis, xaxis, &yaxis);
    yaxis.normalize();

    float* d = dst->m;
    // The axes go in as rows: for perpendicular unit axes that is the inverse of the camera's own
    // rotation, which takes world directions into view space.
    d[0] = xaxis.x;
    d[1] = yaxis.x;
    d[2] = zaxis.x;
    d[3] = 0.0f;
    d[4] = xaxis.y;
    d[5] = yaxis.y;
    d[6] = zaxis.y;
    d[7] = 0.0f;
    d[8] = xaxis.z;
    d[9] = yaxis.z;
    d[10] = zaxis.z;
    d[11] = 0.0f;
    // With these offsets the eye itself maps to the origin.
    d[12] = -Vec3::dot(xaxis, eye);
    d[13] = -Vec3::dot(yaxis, eye);
    d[14] = -Vec3::dot(zaxis, eye);
    d[15] = 1.0f;
}

void Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNearPlane, float zFarPlane,
                             Mat4* dst) {
    // Half the angle, in radians: 90 degrees gives about 0.785, whose tangent is 1, so factor is
    // about 1.
    const float theta = fieldOfView * kDegreesToRadians * 0.5f;
    // tan is infinite or zero at multiples of π/2: keep dst as it was.
    if (std::fabs(std::fmod(theta, 1.5707964f)) < 1e-6f)
        return;
    const float f_n = 1.0f / (zFarPlane - zNearPlane);
    const float factor = 1.0f / std::tan(theta);

    float* d = dst->m;
    std::memset(d, 0, sizeof dst->m);
    d[0] = (1.0f / aspectRatio) * factor;
    d[5] = factor;
    // Together with m[14] this sends z = −near to −1 and z = −far to 1 after division by w.
    d[10] = -(zNearPlane + zFarPlane) * f_n;
    // Puts −z into w, so dividing by w shrinks distant points; m[15] must stay 0 for that.
    d[11] = -1.0f;
    d[14] = -2.0f * zFarPlane * zNearPlane * f_n;
}

void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNearPlane,
                                       float zFarPlane, Mat4* dst) {
    float* d = dst->m;
    std::memset(d, 0, sizeof dst->m);
    // With left 0 and right 800, x is scaled by 0.0025 and shifted by −1, so 0 goes to −1 and 800
    // to 1.
    d[0] = 2.0f / (right - left);
    d[5] = 2.0f / (top - bottom);
    d[10] = 2.0f / (zNearPlane - zFarPlane);
    d[12] = (left + right) / (left - right);
    d[13] = (bottom + top) / (bottom - top);
    d[14] = (zNearPlane + zFarPlane) / (zNearPlane - zFarPlane);
    d[15] = 1.0f;
}

void Mat4::createScale(float xScale, float yScale, float zScale, Mat4* dst) {
    *dst = IDENTITY;
    dst->m[0] = xScale;
    dst->m[5] = yScale;
    dst->m[10] = zScale;
}

void Mat4::createRotation(const Quaternion& q, Mat4* dst) {
    // The quaternion is taken to be of unit length and is not normalised here.
    const float x2 = q.x + q.x;
    const float y2 = q.y + q.y;
    const float z2 = q.z + q.z;

    const float xx2 = q.x * x2;
    const float yy2 = q.y * y2;
    const float zz2 = q.z * z2;
    const float xy2 = q.x * y2;
    const float xz2 = q.x * z2;
    const float yz2 = q.y * z2;
    const float wx2 = q.w * x2;
    const float wy2 = q.w * y2;
    const float wz2 = q.w * z2;

    float* d = dst->m;
    d[0] = 1.0f - yy2 - zz2;
    d[1] = xy2 + wz2;
    d[2] = xz2 - wy2;
    d[3] = 0.0f;
    d[4] = xy2 - wz2;
    d[5] = 1.0f - xx2 - zz2;
    d[6] = yz2 + wx2;
    d[7] = 0.0f;
    d[8] = xz2 + wy2;
    d[9] = yz2 - wx2;
    d[10] = 1.0f - xx2 - yy2;
    d[11] = 0.0f;
    d[12] = 0.0f;
    d[13] = 0.0f;
    d[14] = 0.0f;
    d[15] = 1.0f;
}

void Mat4::createRotation(const Vec3& axis, float angle, Mat4* dst) {
    float x = axis.x;
    float y = axis.y;
    float z = axis.z;

    const float n = x * x + y * y + z * z;
    if (n != 1.0f) {
        const float len = std::sqrt(n);
        // A near-zero axis is kept as it is rather than blown up by the division.
        if (len > 0.000001f) {
            const float inv = 1.0f / len;
            x *= inv;
            y *= inv;
            z *= inv;
        }
    }

    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Axis-angle rotation: c on the diagonal, t times the axis products, and s terms with opposite
    // signs across the diagonal. For the z axis and a quarter turn, c = 0 and s = 1 put 1 in m[1]
    // and −1 in m[4], turning x into y.
    const float t = 1.0f - c;
    const float tx = t * x;
    const float ty = t * y;
    const float tz = t * z;
    const float txy = tx * y;
    const float txz = tx * z;
    const float tyz = ty * z;
    const float sx = s * x;
    const float sy = s * y;
    const float sz = s * z;

    float* d = dst->m;
    d[0] = c + tx * x;
    d[1] = txy + sz;
    d[2] = txz - sy;
    d[3] = 0.0f;
    d[4] = txy - sz;
    d[5] = c + ty * y;
    d[6] = tyz + sx;
    d[7] = 0.0f;
    d[8] = txz + sy;
    d[9] = tyz - sx;
    d[10] = c + tz * z;
    d[11] = 0.0f;
    d[12] = 0.0f;
    d[13] = 0.0f;
    d[14] = 0.0f;
    d[15] = 1.0f;
}

void Mat4::createRotationX(float angle, Mat4* dst) {
    *dst = IDENTITY;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // A positive angle turns y towards z.
    dst->m[5] = c;
    dst->m[6] = s;
    dst->m[9] = -s;
    dst->m[10] = c;
}

void Mat4::createRotationZ(float angle, Mat4* dst) {
    *dst = IDENTITY;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // A positive angle turns x towards y.
    dst->m[0] = c;
    dst->m[1] = s;
    dst->m[4] = -s;
    dst->m[5] = c;
}

void Mat4::createTranslation(float x, float y, float z, Mat4* dst) {
    *dst = IDENTITY;
    dst->m[12] = x;
    dst->m[13] = y;
    dst->m[14] = z;
}

void Mat4::createTranslation(const Vec3& translation, Mat4* dst) {
    createTranslation(translation.x, translation.y, translation.z, dst);
}

namespace {

// The twelve 2×2 minors shared by the determinant and the adjugate.
struct Minors {
    // The a values come from the first two columns and the b values from the last two; equal
    // indices use the same pair of rows.
    float a0, a1, a2, a3, a4, a5;
    float b0, b1, b2, b3, b4, b5;

    explicit Minors(const float* m)
        : a0(m[0] * m[5] - m[1] * m[4]), a1(m[0] * m[6] - m[2] * m[4]), a2(m[0] * m[7] - m[3] * m[4]),
          a3(m[1] * m[6] - m[2] * m[5]), a4(m[1] * m[7] - m[3] * m[5]), a5(m[2] * m[7] - m[3] * m[6]),
          b0(m[8] * m[13] - m[9] * m[12]), b1(m[8] * m[14] - m[10] * m[12]), b2(m[8] * m[15] - m[11] * m[12]),
          b3(m[9] * m[14] - m[10] * m[13]), b4(m[9] * m[15] - m[11] * m[13]),
          b5(m[10] * m[15] - m[11] * m[14]) {}

    float determinant() const { return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0; }
};

} // namespace

float Mat4::determinant() const {
    return Minors(m).determinant();
}

bool Mat4::decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const {
    if (translation) {
        translation->x = m[12];
        translation->y = m[13];
        translation->z = m[14];
    }
    if (scale == nullptr && rotation == nullptr)
        return true;

    // Each column is the image of one axis, so its length is the scale along that axis; shear is
    // not separated out.
    Vec3 xaxis(m[0], m[1], m[2]);
    Vec3 yaxis(m[4], m[5], m[6]);
    Vec3 zaxis(m[8], m[9], m[10]);
    const float scaleX = xaxis.length();
    const float scaleY = yaxis.length();
    float scaleZ = zaxis.length();
    // A mirrored matrix is taken as a negative z scale.
    if (determinant() < 0.0f)
        scaleZ = -scaleZ;

    if (scale) {
        scale->x = scaleX;
        scale->y = scaleY;
        scale->z = scaleZ;
    }
    if (rotation == nullptr)
        return true;

    // scaleZ is negative for a mirrored matrix, so its magnitude is what gets tested.
    if (scaleX < kNormalizeFloor || scaleY < kNormalizeFloor || std::fabs(scaleZ) < kNormalizeFloor)
        return false;

    float rn = 1.0f / scaleX;
    xaxis = Vec3(xaxis.x * rn, xaxis.y * rn, xaxis.z * rn);
    rn = 1.0f / scaleY;
    yaxis = Vec3(yaxis.x * rn, yaxis.y * rn, yaxis.z * rn);
    // Dividing by a negative scaleZ also flips the z axis, which leaves a proper rotation that a
    // quaternion can express.
    rn = 1.0f / scaleZ;
    zaxis = Vec3(zaxis.x * rn, zaxis.y * rn, zaxis.z * rn);

    // For a rotation this equals 4w². Identity gives 4, so s = 0.25 and w = 0.25 / 0.25 = 1.
    const float trace = xaxis.x + yaxis.y + zaxis.z + 1.0f;
    if (trace > 0.000001f) {
        const float s = 0.5f / std::sqrt(trace);
        rotation->w = 0.25f / s;
        rotation->x = (yaxis.z - zaxis.y) * s;
        rotation->y = (zaxis.x - xaxis.z) * s;
        rotation->z = (xaxis.y - yaxis.x) * s;
    } else if (xaxis.x > yaxis.y && xaxis.x > zaxis.z) {
        // w is near zero here and useless as a divisor, so the largest diagonal element picks the
        // component to divide by instead. A half turn about x has the diagonal 1, −1, −1: the root
        // is 2, s is 0.25 and x is 1.
        const float s = 0.5f / std::sqrt(1.0f + xaxis.x - yaxis.y - zaxis.z);
        rotation->w = (yaxis.z - zaxis.y) * s;
        rotation->x = 0.25f / s;
        rotation->y = (yaxis.x + xaxis.y) * s;
        rotation->z = (zaxis.x + xaxis.z) * s;
    } else if (yaxis.y > zaxis.z) {
        const float s = 0.5f / std::sqrt(1.0f + yaxis.y - xaxis.x - zaxis.z);
        rotation->w = (zaxis.x - xaxis.z) * s;
        rotation->x = (yaxis.x + xaxis.y) * s;
        rotation->y = 0.25f / s;
        rotation->z = (zaxis.y + yaxis.z) * s;
    } else {
        const float s = 0.5f / std::sqrt(1.0f + zaxis.z - xaxis.x - yaxis.y);
        rotation->w = (xaxis.y - yaxis.x) * s;
        rotation->x = (zaxis.x + xaxis.z) * s;
        rotation->y = (zaxis.y + yaxis.z) * s;
        rotation->z = 0.25f / s;
    }
    return true;
}

// On failure rotation keeps its earlier value, since decompose returns before writing it.
bool Mat4::getRotation(Quaternion* rotation) const {
    return decompose(nullptr, rotation, nullptr);
}

Mat4 Mat4::getInversed() const {
    Mat4 mat(*this);
    mat.inverse();
    return mat;
}

bool Mat4::inverse() {
    const Minors k(m);
    const float det = k.determinant();
    if (std::fabs(det) <= kNormalizeFloor)
        return false;

    // The adjugate is collected apart because entries of m are still being read until its last
    // element is done.
    float inv[16];
    inv[0] = m[5] * k.b5 - m[6] * k.b4 + m[7] * k.b3;
    inv[1] = -m[1] * k.b5 + m[2] * k.b4 - m[3] * k.b3;
    inv[2] = m[13] * k.a5 - m[14] * k.a4 + m[15] * k.a3;
    inv[3] = -m[9] * k.a5 + m[10] * k.a4 - m[11] * k.a3;
    inv[4] = -m[4] * k.b5 + m[6] * k.b2 - m[7] * k.b1;
    inv[5] = m[0] * k.b5 - m[2] * k.b2 + m[3] * k.b1;
    inv[6] = -m[12] * k.a5 + m[14] * k.a2 - m[15] * k.a1;
    inv[7] = m[8] * k.a5 - m[10] * k.a2 + m[11] * k.a1;
    inv[8] = m[4] * k.b4 - m[5] * k.b2 + m[7] * k.b0;
    inv[9] = -m[0] * k.b4 + m[1] * k.b2 - m[3] * k.b0;
    inv[10] = m[12] * k.a4 - m[13] * k.a2 + m[15] * k.a0;
    inv[11] = -m[8] * k.a4 + m[9] * k.a2 - m[11] * k.a0;
    inv[12] = -m[4] * k.b3 + m[5] * k.b1 - m[6] * k.b0;
    inv[13] = m[0] * k.b3 - m[1] * k.b1 + m[2] * k.b0;
    inv[14] = -m[12] * k.a3 + m[13] * k.a1 - m[14] * k.a0;
    inv[15] = m[8] * k.a3 - m[9] * k.a1 + m[10] * k.a0;

    // Dividing the adjugate by the determinant gives the inverse: for a scale of (2, 1, 1) det is
    // 2 and inv[0] is 1, so m[0] becomes 0.5.
    MathUtil::multiplyMatrix(inv, 1.0f / det, m);
    return true;
}

void Mat4::multiply(const Mat4& mat) {
    MathUtil::multiplyMatrix(m, mat.m, m);
}

void Mat4::multiply(const Mat4& m1, const Mat4& m2, Mat4* dst) {
    MathUtil::multiplyMatrix(m1.m, m2.m, dst->m);
}

void Mat4::rotate(const Quaternion& q) {
    rotate(q, this);
}

void Mat4::rotate(const Quaternion& q, Mat4* dst) const {
    Mat4 r;
    createRotation(q, &r);
    multiply(*this, r, dst);
}

void Mat4::rotate(const Vec3& axis, float angle) {
    rotate(axis, angle, this);
}

void Mat4::rotate(const Vec3& axis, float angle, Mat4* dst) const {
    Mat4 r;
    createRotation(axis, angle, &r);
    multiply(*this, r, dst);
}

void Mat4::rotateX(float angle, Mat4* dst) const {
    Mat4 r;
    createRotationX(angle, &r);
    multiply(*this, r, dst);
}

void Mat4::scale(float xScale, float yScale, float zScale) {
    Mat4 s;
    createScale(xScale, yScale, zScale, &s);
    // Right multiplication scales the first three columns and leaves the translation as it was.
    multiply(s);
}

void Mat4::scale(const Vec3& s) {
    scale(s.x, s.y, s.z);
}

void Mat4::translate(float x, float y, float z) {
    Mat4 t;
    createTranslation(x, y, z, &t);
    // The shift is measured in the matrix's own axes: on a matrix that scales by 2, translating x
    // by 3 moves the result by 6.
    multiply(t);
}

void Mat4::translate(const Vec3& t) {
    translate(t.x, t.y, t.z);
}

void Mat4::transpose() {
    MathUtil::transposeMatrix(m, m);
}

void Mat4::transformVector(float x, float y, float z, float w, Vec3* dst) const {
    float r[3];
    MathUtil::transformVec4(m, x, y, z, w, r);
    *dst = Vec3(r[0], r[1], r[2]);
}

void Mat4::transformVector(Vec3* vector) const {
    transformVector(vector->x, vector->y, vector->z, 0.0f, vector);
}

void Mat4::transformVector(const Vec3& vector, Vec3* dst) const {
    transformVector(vector.x, vector.y, vector.z, 0.0f, dst);
}

void Mat4::transformPoint(Vec3* point) const {
    transformVector(point->x, point->y, point->z, 1.0f, point);
}

void Mat4::transformPoint(const Vec3& point, Vec3* dst) const {
    transformVector(point.x, point.y, point.z, 1.0f, dst);
}

void Mat4::transformVector(Vec4* vector) const {
    transformVector(*vector, vector);
}

void Mat4::transformVector(const Vec4& vector, Vec4* dst) const {
    // The vector is unpacked and repacked through arrays, so nothing depends on how its members
    // are laid out.
    const float v[4] = {vector.x, vector.y, vector.z, vector.w};
    float r[4];
    MathUtil::transformVec4(m, v, r);
    *dst = Vec4(r[0], r[1], r[2], r[3]);
}

} // namespace gx
