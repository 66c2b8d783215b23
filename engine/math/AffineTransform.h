#pragma once

#include "math/Mat4.h"
#include "math/Rect.h"
#include "math/Vec2.h"

namespace gx {

// A 2D affine transform: (x, y) maps to (a·x + c·y + tx, b·x + d·y + ty).
struct AffineTransform {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
    float tx = 0.0f;
    float ty = 0.0f;
};

// Computed in double precision, narrowed once at the end.
Vec2 PointApplyAffineTransform(const Vec2& point, const AffineTransform& t);
// The smallest axis-aligned rectangle holding the four transformed corners.
Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t);
// The transform that applies t1 first and then t2.
AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);
// Not checked for a singular transform: a·d − b·c of 0 gives non-finite values.
AffineTransform AffineTransformInvert(const AffineTransform& t);

// The point with z = 0 transformed as a point (w = 1).
Vec2 PointApplyTransform(const Vec2& point, const Mat4& transform);
Rect RectApplyTransform(const Rect& rect, const Mat4& transform);

void mat4FromAffineTransform(const AffineTransform& t, Mat4* out);
// Takes the six 2D elements; the rest of the matrix is ignored.
void affineTransformFromMat4(const Mat4& m, AffineTransform* out);

} // namespace gx
