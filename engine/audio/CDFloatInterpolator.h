#pragma once

namespace gxsound {

// A value between a start and an end over t = 0..1: linear, an S-curve, or exponential.
class CDFloatInterpolator {
public:
    enum Type { kLinear = 0, kSCurve = 1, kExponential = 2 };

    CDFloatInterpolator(int type, float start, float end) : interpolationType(type), start(start), end(end) {}

    // The end at t >= 1; 0 for an unknown type.
    float interpolate(float t) const;

    int interpolationType;
    float start;
    float end;
};

} // namespace gxsound
