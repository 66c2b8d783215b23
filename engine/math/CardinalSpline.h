#pragma once

#include "math/Vec2.h"

namespace gx {

// The point at t in [0, 1] of the cardinal spline segment from p1 to p2; p0 and p3 shape it.
Vec2 cardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t);

} // namespace gx
