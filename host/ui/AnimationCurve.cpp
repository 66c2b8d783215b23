#include "host/ui/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

// A cubic Bezier timing curve from (0,0) to (1,1) with control points (x1,y1), (x2,y2).
double cubicTiming(double t, double x1, double y1, double x2, double y2) {
    auto bez = [](double u, double p1, double p2) {
        double v = 1 - u;
        return 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u;
    };
    double lo = 0, hi = 1, u = t;
    for (int i = 0; i < 40; ++i) {
        u = (lo + hi) / 2;
        if (bez(u, x1, x2) < t)
            lo = u;
        else
            hi = u;
    }
    return bez(u, y1, y2);
}

} // namespace

double AnimationCurve::linear(double t) {
    return std::clamp(t, 0.0, 1.0);
}

double AnimationCurve::easeIn(double t) {
    return t >= 1 ? 1 : t <= 0 ? 0 : cubicTiming(t, 0.42, 0, 1, 1);
}
double AnimationCurve::easeOut(double t) {
    return t >= 1 ? 1 : t <= 0 ? 0 : cubicTiming(t, 0, 0, 0.58, 1);
}
double AnimationCurve::easeInOut(double t) {
    return t >= 1 ? 1 : t <= 0 ? 0 : cubicTiming(t, 0.42, 0, 0.58, 1);
}

double AnimationCurve::spring(double t, double dampingRatio, double initialVelocity) {
    if (t >= 1)
        return 1;
    if (t <= 0)
        return 0;
    // The decay is chosen so the envelope is down to 1/1000 at the end of the duration;
    // the last thousandth is the snap to the end value.
    double zeta = std::clamp(dampingRatio, 0.01, 1.0);
    double decay = std::log(1000.0);
    double omega = decay / zeta;
    // The displacement from the end runs from -1 to 0; the velocity points toward the end.
    double v = initialVelocity;
    if (zeta >= 1.0) {
        // Critically damped.
        double displacement = (-1 + (v - omega) * t) * std::exp(-omega * t);
        return 1 + displacement;
    }
    double wd = omega * std::sqrt(1 - zeta * zeta);
    double a = -1;
    double b = (v + zeta * omega * a) / wd;
    double displacement = std::exp(-zeta * omega * t) * (a * std::cos(wd * t) + b * std::sin(wd * t));
    return 1 + displacement;
}

} // namespace host
