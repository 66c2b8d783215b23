/*
 * Turns progress t into a value between start and end along one of three curves.
 */
#include "audio/CDFloatInterpolator.h"

#include <cmath>

namespace gxsound {

float CDFloatInterpolator::interpolate(float t) const {
    if (t >= 1.0f)
        return end;
    const float delta = end - start;
    switch (interpolationType) {
    case kLinear:
        return start + delta * t;
    case kSCurve:
        return start + delta * static_cast<float>((3.0 - 2.0 * t) * t * t);
    case kExponential:
        // At t = 0.5 a rising value has covered about 3% of delta (2^-5 - 0.001), a falling one
        // about 97%.
        if (end > start)
            return start + delta * (t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f);
        return start + delta * (1.0f - std::pow(2.0f, -10.0f * t));
    default:
        return 0.0f;
    }
}

} // namespace gxsound
