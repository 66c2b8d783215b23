/*
 * Computes the vertices of circles, Bezier curves and cardinal splines as plain lists, without
 * touching GL or keeping state. A caller passes its segment count through drawableSegments and
 * then calls one builder; the builders do not check the count themselves.
 */
#include "2d/DrawPrimitivesCurves.h"

#include <algorithm>
#include <cmath>

#include "base/SizeCaps.h"
#include "math/CardinalSpline.h"

namespace gx {
namespace DrawPrimitives {

namespace {

// 2π as the single-precision constant the circle step is taken from.
constexpr float kTwoPi = 6.2831855f;

} // namespace

bool drawableSegments(const char* call, unsigned int segments) {
    // Zero stops at the first test, so it never reaches the cap check.
    return segments >= 1 && withinCap(call, "segments", segments, SizeCaps::kCurveSegments);
}

std::vector<Vec2> circlePoints(const Vec2& center, float radius, float angle, unsigned int segments,
                               float scaleX, float scaleY) {
    std::vector<Vec2> points(segments + 1);
    const float coef = kTwoPi / segments;
    for (unsigned int i = 0; i <= segments; ++i) {
        // The angle is computed from i and not summed, so rounding does not build up. Four
        // segments at angle 0 and radius 1 give (1,0), (0,1), (-1,0), (0,-1) and (1,0) again, up
        // to rounding.
        const float rads = coef * i;
        points[i] = Vec2(radius * std::cos(rads + angle) * scaleX + center.x,
                         radius * std::sin(rads + angle) * scaleY + center.y);
    }
    return points;
}

std::vector<Vec2> quadBezierPoints(const Vec2& origin, const Vec2& control, const Vec2& destination,
                                   unsigned int segments) {
    std::vector<Vec2> points(segments + 1);
    float t = 0.0f;
    for (unsigned int i = 0; i < segments; ++i) {
        // The three weights add up to 1: at t = 0.5 they are 0.25, 0.5 and 0.25.
        const float u = 1 - t;
        points[i] = Vec2(u * u * origin.x + 2.0f * u * t * control.x + t * t * destination.x,
                         u * u * origin.y + 2.0f * u * t * control.y + t * t * destination.y);
        t += 1.0f / segments;
    }
    // Repeated addition of 1 / segments may miss 1 slightly, so the loop stops one short and the
    // end is set exactly.
    points[segments] = destination;
    return points;
}

std::vector<Vec2> cubicBezierPoints(const Vec2& origin, const Vec2& control1, const Vec2& control2,
                                    const Vec2& destination, unsigned int segments) {
    std::vector<Vec2> points(segments + 1);
    float t = 0.0f;
    for (unsigned int i = 0; i < segments; ++i) {
        const float u = 1 - t;
        // At t = 0.5 the weights a to d are 0.125, 0.375, 0.375 and 0.125.
        const float a = u * u * u;
        const float b = 3.0f * u * u * t;
        const float c = 3.0f * u * t * t;
        const float d = t * t * t;
        points[i] = Vec2(a * origin.x + b * control1.x + c * control2.x + d * destination.x,
                         a * origin.y + b * control1.y + c * control2.y + d * destination.y);
        t += 1.0f / segments;
    }
    points[segments] = destination;
    return points;
}

std::vector<Vec2> cardinalSplinePoints(const std::vector<Vec2>& controlPoints, float tension,
                                       unsigned int segments) {
    const int count = static_cast<int>(controlPoints.size());
    auto at = [&](int index) { return controlPoints[std::clamp(index, 0, count - 1)]; };
    // The run from 0 to 1 is split into one span per control point, not per gap. With 4 points and
    // 8 segments, i = 3 gives dt = 0.375, so p = 1 and lt = 0.5, halfway between points 1 and 2.
    const float deltaT = 1.0f / count;
    std::vector<Vec2> points(segments + 1);
    for (unsigned int i = 0; i <= segments; ++i) {
        const float dt = static_cast<float>(i) / segments;
        int p;
        float lt;
        // At the end the division would give p = count, one span too far, so the last span is used
        // at its full length.
        if (dt == 1) {
            p = count - 1;
            lt = 1;
        } else {
            p = static_cast<int>(dt / deltaT);
            lt = (dt - deltaT * p) / deltaT;
        }
        points[i] = cardinalSplineAt(at(p - 1), at(p), at(p + 1), at(p + 2), tension, lt);
    }
    return points;
}

} // namespace DrawPrimitives
} // namespace gx
