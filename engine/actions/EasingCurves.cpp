/*
 * Pure functions that reshape a progress t, keeping no state and not clamping their input. Most
 * in-out curves double t, run a half-height ease-in while the doubled value is below 1, then shift
 * it and run the mirrored ease-out up to 1. The elastic and back curves leave the range 0 to 1 on
 * the way, so what they drive has to accept such values. The three bounce curves all go through
 * bounceCore, reflected or scaled to fit.
 */
#include "actions/EasingCurves.h"
#include "math/MathConstants.h"

#include <cmath>

namespace gx {

namespace EasingCurves {

namespace {

constexpr float kHalfPi = 1.57079632679489661923f;

// Four parabolas of the same steepness, 7.5625 being 2.75 squared. Each shift centres t on an
// arc's lowest point and each added constant lifts that arc so that its ends reach 1. At t = 2 /
// 2.75 the second arc gives 0.5 * 0.5 + 0.75 = 1, where the third also starts: 0.25 * 0.25 +
// 0.9375 = 1.
float bounceCore(float t) {
    if (t < 1.0f / 2.75f)
        return 7.5625f * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

} // namespace

float sineEaseIn(float t) {
    return -1.0f * std::cos(t * kHalfPi) + 1.0f;
}

float sineEaseOut(float t) {
    return std::sin(t * kHalfPi);
}

float sineEaseInOut(float t) {
    return -0.5f * (std::cos(kPi * t) - 1.0f);
}

float quadEaseIn(float t) {
    return t * t;
}

float quadEaseOut(float t) {
    return -1.0f * t * (t - 2.0f);
}

float quadEaseInOut(float t) {
    t *= 2.0f;
    if (t < 1.0f)
        return 0.5f * t * t;
    // The second half measures from the midpoint: t = 0.75 doubles to 1.5, becomes 0.5 here, and
    // gives -0.5 * (0.5 * -1.5 - 1) = 0.875.
    --t;
    return -0.5f * (t * (t - 2.0f) - 1.0f);
}

float cubicEaseIn(float t) {
    return t * t * t;
}

float cubicEaseOut(float t) {
    t -= 1.0f;
    return t * t * t + 1.0f;
}

float cubicEaseInOut(float t) {
    t *= 2.0f;
    if (t < 1.0f)
        return 0.5f * t * t * t;
    t -= 2.0f;
    return 0.5f * (t * t * t + 2.0f);
}

float quartEaseIn(float t) {
    return t * t * t * t;
}

float quartEaseOut(float t) {
    t -= 1.0f;
    // An even power loses the sign of the shifted t, so the curve is negated here; the cubic and
    // quintic versions keep the sign and need no negation.
    return -(t * t * t * t - 1.0f);
}

float quartEaseInOut(float t) {
    t *= 2.0f;
    if (t < 1.0f)
        return 0.5f * t * t * t * t;
    t -= 2.0f;
    return -0.5f * (t * t * t * t - 2.0f);
}

float quintEaseIn(float t) {
    return t * t * t * t * t;
}

float quintEaseOut(float t) {
    t -= 1.0f;
    return t * t * t * t * t + 1.0f;
}

float quintEaseInOut(float t) {
    t *= 2.0f;
    if (t < 1.0f)
        return 0.5f * t * t * t * t * t;
    t -= 2.0f;
    return 0.5f * (t * t * t * t * t + 2.0f);
}

float expoEaseIn(float t) {
    // At 0 the formula would give 2^-10 - 0.001, slightly below zero, so the start is returned
    // exactly.
    return t == 0.0f ? 0.0f : std::exp2(10.0f * (t - 1.0f)) - 1.0f * 0.001f;
}

float expoEaseOut(float t) {
    // Without the exact case the curve would stop at 1 - 2^-10, about 0.99902.
    return t == 1.0f ? 1.0f : (-std::exp2(-10.0f * t / 1.0f) + 1.0f);
}

float expoEaseInOut(float t) {
    if (t == 0.0f || t == 1.0f)
        return t;
    if (t < 0.5f)
        return 0.5f * std::exp2(10.0f * (t * 2.0f - 1.0f));
    return 0.5f * (-std::exp2(-10.0f * (t * 2.0f - 1.0f)) + 2.0f);
}

float circEaseIn(float t) {
    // Needs t within -1 to 1: beyond that the root is of a negative number and the result is NaN.
    return -1.0f * (std::sqrt(1.0f - t * t) - 1.0f);
}

float circEaseOut(float t) {
    t -= 1.0f;
    return std::sqrt(1.0f - t * t);
}

float circEaseInOut(float t) {
    t *= 2.0f;
    if (t < 1.0f)
        return -0.5f * (std::sqrt(1.0f - t * t) - 1.0f);
    t -= 2.0f;
    return 0.5f * (std::sqrt(1.0f - t * t) + 1.0f);
}

float elasticEaseIn(float t, float period) {
    if (t == 0.0f || t == 1.0f)
        return t;
    // The quarter-period shift puts the sine at -1 when the shifted t is 0, so the negated product
    // arrives at 1.
    const float s = period / 4.0f;
    t -= 1.0f;
    return -std::exp2(10.0f * t) * std::sin((t - s) * kPi * 2.0f / period);
}

float elasticEaseOut(float t, float period) {
    if (t == 0.0f || t == 1.0f)
        return t;
    const float s = period / 4.0f;
    return std::exp2(-10.0f * t) * std::sin((t - s) * kPi * 2.0f / period) + 1.0f;
}

float elasticEaseInOut(float t, float period) {
    if (t == 0.0f || t == 1.0f)
        return t;
    // After the doubling and the later subtraction t runs from -1 to 1, with the midpoint at 0.
    // There the sine is -1 and the second branch gives 1 - 0.5 = 0.5.
    t = t * 2.0f;
    if (period == 0.0f)
        period = 0.3f * 1.5f;
    const float s = period / 4.0f;
    t -= 1.0f;
    if (t < 0.0f)
        return -0.5f * std::exp2(10.0f * t) * std::sin((t - s) * kPi * 2.0f / period);
    return std::exp2(-10.0f * t) * std::sin((t - s) * kPi * 2.0f / period) * 0.5f + 1.0f;
}

float backEaseIn(float t) {
    const float overshoot = 1.70158f;
    // Negative until t passes about 0.63; the lowest value is about -0.1, near t = 0.42.
    return t * t * ((overshoot + 1.0f) * t - overshoot);
}

float backEaseOut(float t) {
    const float overshoot = 1.70158f;
    t -= 1.0f;
    return t * t * ((overshoot + 1.0f) * t + overshoot) + 1.0f;
}

float backEaseInOut(float t) {
    // The larger overshoot makes up for the halved height: each half still swings about 0.1 past
    // its end.
    const float overshoot = 1.70158f * 1.525f;
    t *= 2.0f;
    if (t < 1.0f)
        return (t * t * ((overshoot + 1.0f) * t - overshoot)) / 2.0f;
    t -= 2.0f;
    return (t * t * ((overshoot + 1.0f) * t + overshoot)) / 2.0f + 1.0f;
}

float bounceEaseIn(float t) {
    return 1.0f - bounceCore(1.0f - t);
}

float bounceEaseOut(float t) {
    return bounceCore(t);
}

float bounceEaseInOut(float t) {
    if (t < 0.5f)
        return (1.0f - bounceCore(1.0f - t * 2.0f)) * 0.5f;
    return bounceCore(t * 2.0f - 1.0f) * 0.5f + 0.5f;
}

float rateEaseIn(float t, float rate) {
    return std::pow(t, rate);
}

float rateEaseOut(float t, float rate) {
    // The reciprocal exponent makes this the inverse of rateEaseIn for a positive rate: with rate
    // 2, 0.25 gives 0.5.
    return std::pow(t, 1.0f / rate);
}

float rateEaseInOut(float t, float rate) {
    t *= 2.0f;
    if (t < 1.0f)
        return 0.5f * std::pow(t, rate);
    return 1.0f - 0.5f * std::pow(2.0f - t, rate);
}

float bezierEase(float a, float b, float c, float d, float t) {
    // The weights add up to 1, so t = 0 gives a and t = 1 gives d. With 0, 0, 1, 1 a t of 0.25
    // gives 0.140625 + 0.015625 = 0.15625.
    return std::pow(1.0f - t, 3.0f) * a + 3.0f * t * std::pow(1.0f - t, 2.0f) * b +
           3.0f * std::pow(t, 2.0f) * (1.0f - t) * c + std::pow(t, 3.0f) * d;
}

} // namespace EasingCurves

} // namespace gx
