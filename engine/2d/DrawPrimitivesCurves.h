#pragma once

#include <vector>

#include "math/Vec2.h"

namespace gx {
namespace DrawPrimitives {

// The points that the draw node and the immediate drawing functions share. Each gives
// segments + 1 points; callers check the count with drawableSegments first.

// False for no segment (nothing to draw), and past SizeCaps::kCurveSegments with a log line
// naming the call.
bool drawableSegments(const char* call, unsigned int segments);

// Rim points 0 .. segments: the last repeats the first at a full turn.
std::vector<Vec2> circlePoints(const Vec2& center, float radius, float angle, unsigned int segments,
                               float scaleX, float scaleY);
// Ends on the destination itself, not on the accumulated t.
std::vector<Vec2> quadBezierPoints(const Vec2& origin, const Vec2& control, const Vec2& destination,
                                   unsigned int segments);
std::vector<Vec2> cubicBezierPoints(const Vec2& origin, const Vec2& control1, const Vec2& control2,
                                    const Vec2& destination, unsigned int segments);
// Control point indices are clamped to the list, which must not be empty.
std::vector<Vec2> cardinalSplinePoints(const std::vector<Vec2>& controlPoints, float tension,
                                       unsigned int segments);

} // namespace DrawPrimitives
} // namespace gx
