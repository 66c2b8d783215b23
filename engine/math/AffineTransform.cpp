/*
 * Maps points and rectangles through 2D affine transforms and 4×4 matrices, and combines, inverts
 * and converts those transforms. Both rectangle paths send four corners through the matching point
 * function and box them with one shared helper, so a rotated rectangle comes back as its larger
 * upright bounds. The conversions write the six 2D values to the same matrix slots that they are
 * read back from.
 */
#include "math/AffineTransform.h"

#include <algorithm>
#include <cstring>

namespace gx {

namespace {

// Seeding from p[0] rather than from zero keeps the origin out of the result when no corner is
// near it.
Rect boundingRect(const Vec2 (&p)[4]) {
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, p[i].x);
        maxX = std::max(maxX, p[i].x);
        minY = std::min(minY, p[i].y);
        maxY = std::max(maxY, p[i].y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace

Vec2 PointApplyAffineTransform(const Vec2& point, const AffineTransform& t) {
    const double x = point.x;
    const double y = point.y;
    return Vec2(static_cast<float>((double)t.a * x + (double)t.c * y + t.tx),
                static_cast<float>((double)t.b * x + (double)t.d * y + t.ty));
}

Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t) {
    // All four corners are needed, because under a rotation any of them can be the extreme one.
    const float left = rect.getMinX(), right = rect.getMaxX();
    const float bottom = rect.getMinY(), top = rect.getMaxY();
    const Vec2 corners[4] = {
        PointApplyAffineTransform(Vec2(left, bottom), t),
        PointApplyAffineTransform(Vec2(right, bottom), t),
        PointApplyAffineTransform(Vec2(left, top), t),
        PointApplyAffineTransform(Vec2(right, top), t),
    };
    return boundingRect(corners);
}

AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2) {
    AffineTransform r;
    r.a = t1.a * t2.a + t1.b * t2.c;
    r.b = t1.a * t2.b + t1.b * t2.d;
    r.c = t1.c * t2.a + t1.d * t2.c;
    r.d = t1.c * t2.b + t1.d * t2.d;
    // The offset of t1 goes through the linear part of t2: moving by (1, 0) and then doubling
    // gives tx = 1·2 = 2.
    r.tx = t1.tx * t2.a + t1.ty * t2.c + t2.tx;
    r.ty = t1.tx * t2.b + t1.ty * t2.d + t2.ty;
    return r;
}

AffineTransform AffineTransformInvert(const AffineTransform& t) {
    const float k = 1.0f / (t.a * t.d - t.b * t.c);
    AffineTransform r;
    r.a = t.d * k;
    r.b = -t.b * k;
    r.c = -t.c * k;
    r.d = t.a * k;
    // The offset is the negated original one taken through the inverted linear part, so (tx, ty)
    // maps back to (0, 0).
    r.tx = k * (t.c * t.ty - t.d * t.tx);
    r.ty = k * (t.b * t.tx - t.a * t.ty);
    return r;
}

Vec2 PointApplyTransform(const Vec2& point, const Mat4& transform) {
    Vec3 p(point.x, point.y, 0.0f);
    transform.transformPoint(&p);
    return Vec2(p.x, p.y);
}

Rect RectApplyTransform(const Rect& rect, const Mat4& transform) {
    const float left = rect.getMinX(), right = rect.getMaxX();
    const float bottom = rect.getMinY(), top = rect.getMaxY();
    const Vec2 corners[4] = {
        PointApplyTransform(Vec2(left, bottom), transform),
        PointApplyTransform(Vec2(right, bottom), transform),
        PointApplyTransform(Vec2(left, top), transform),
        PointApplyTransform(Vec2(right, top), transform),
    };
    return boundingRect(corners);
}

void mat4FromAffineTransform(const AffineTransform& t, Mat4* out) {
    float* m = out->m;
    std::memset(m, 0, sizeof out->m);
    m[0] = t.a;
    m[1] = t.b;
    m[4] = t.c;
    m[5] = t.d;
    m[10] = 1.0f;
    m[12] = t.tx;
    m[13] = t.ty;
    m[15] = 1.0f;
}

void affineTransformFromMat4(const Mat4& m, AffineTransform* out) {
    out->a = m.m[0];
    out->b = m.m[1];
    out->c = m.m[4];
    out->d = m.m[5];
    out->tx = m.m[12];
    out->ty = m.m[13];
}

} // namespace gx
