/*
 * Builds a rotation from an axis and an angle, and blends two rotations with polynomials instead
 * of sine and arccosine; the blend does not normalise its inputs, so callers pass unit
 * quaternions.
 */
#include "math/Quaternion.h"

#include <cmath>

#include "math/Vec3.h"

namespace gx {

Quaternion::Quaternion(const Vec3& axis, float angle) {
    const Vec3 n = axis.getNormalized();
    const float half = angle * 0.5f;
    const float s = std::sin(half);
    x = n.x * s;
    y = n.y * s;
    z = n.z * s;
    // A half turn about z has s = 1 and a cosine of about 0, giving (0, 0, 1, 0).
    w = std::cos(half);
}

void Quaternion::slerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* destination) {
    if (t == 0.0f) {
        *destination = q1;
        return;
    }
    if (t == 1.0f || (q1.x == q2.x && q1.y == q2.y && q1.z == q2.z && q1.w == q2.w)) {
        *destination = t == 1.0f ? q2 : q1;
        return;
    }
    const float c = q1.w * q2.w + q1.x * q2.x + q1.y * q2.y + q1.z * q2.z;
    // q and −q are the same rotation, so a negative dot product flips the sign of q1's weight to
    // stay on the shorter arc.
    float a = c >= 0.0f ? 1.0f : -1.0f;
    const float hY = 1.0f + a * c;
    const float g = t - 0.5f;
    float u = std::fabs(g);
    float fa = u - g;
    float fb = g + u;
    u = 2.0f * u;
    float f1 = 1.0f - u;
    float h = 1.09f - (0.476537f - 0.0903321f * hY) * hY;
    // One Newton step towards 1 / sqrt(2 · hY); equal inputs have hY = 2 and h near 0.5.
    h = h * (1.5f - hY * h * h);
    const float v = 1.0f - hY * h;
    const float k = 0.0000440917108f * v;
    auto series = [v, k](float s) {
        return 1.0f +
               (s - 1.0f) * v *
                   (-0.333333333f +
                    (s - 4.0f) * v * (0.0333333333f + (s - 9.0f) * v * (-0.00158730159f + (s - 16.0f) * k)));
    };
    const float r1 = series(f1 * f1);
    const float r2 = series(u * u);
    f1 = f1 * r1 * h;
    fa = fa * r2;
    fb = fb * r2;
    a = a * (f1 + fa);
    const float b = f1 + fb;
    Quaternion r(a * q1.x + b * q2.x, a * q1.y + b * q2.y, a * q1.z + b * q2.z, a * q1.w + b * q2.w);
    const float fix = 1.5f - 0.5f * (r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    *destination = Quaternion(r.x * fix, r.y * fix, r.z * fix, r.w * fix);
}

} // namespace gx
