/*
 * Turns sparse keys into one value per frame. readCurveKey parses a key, the two cost functions
 * price a bake before memory is taken for it, and the two bake functions walk neighbouring key
 * pairs. A curved segment is a cubic Bezier in frame and value: for each frame its frame
 * polynomial is solved for the parameter t, and t then goes into the value polynomial. Motion
 * curves are solved in single precision and the shake track partly in double, so the two solvers
 * can't be swapped without changing results.
 */
#include "game/fx/KeyFrameCurve.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <rapidjson/document.h>

#include "base/Log.h"
#include "game/fx/FxJson.h"

namespace gx {
namespace fx {

namespace {

constexpr float kThird = 0.33333334f;

// std::pow gives NaN for a negative base with a fractional exponent, so the sign is taken out and
// put back: -8 gives about -2.
float cubeRoot(float y) {
    return y >= 0.0f ? std::pow(y, kThird) : -std::pow(-y, kThird);
}

// Cut toward zero to three decimals.
float millis(float t) {
    // The cut pulls in roots that rounding put just outside the range: 1.0004 becomes 1 and
    // -0.0004 becomes -0, and both then pass inUnit.
    return std::trunc(t * 1000.0f) / 1000.0f;
}

bool inUnit(float t) {
    return t >= 0.0f && t <= 1.0f;
}

// A curve whose frame polynomial has no cubic term: b·t² + c·t + d = 0 solved as the
// quadratic or linear equation it is; `previous` when no root lies in [0, 1].
float solveLowerDegree(float b, float c, float d, float previous) {
    // With a and b both zero, c equals the segment's length in frames, so -d / c is the share of
    // it already passed: frame 3 of 12 gives 0.25.
    if (b == 0.0f)
        return c != 0.0f ? -d / c : previous;
    const float disc = c * c - 4.0f * b * d;
    if (disc < 0.0f)
        return previous;
    const float root = std::sqrt(disc);
    const float t1 = (-c + root) / (2.0f * b), t2 = (-c - root) / (2.0f * b);
    // The root with the plus sign is tried first and wins when both lie in range.
    return inUnit(t1) ? t1 : inUnit(t2) ? t2 : previous;
}

// The curve parameter t with a·t³ + b·t² + c·t + d = 0 (motion curves, all in single
// precision); `previous` when the three-root case has none in [0, 1].
float solveMotion(float a, float b, float c, float d, float previous) {
    if (a == 0.0f)
        return solveLowerDegree(b, c, d, previous);
    // These are the terms of Shengjin's formulas for a cubic. The sign of delta tells one real
    // root, or repeated ones, from three distinct roots.
    const float A = b * b - 3.0f * a * c;
    const float B = b * c - 9.0f * a * d;
    const float C = c * c - 3.0f * b * d;
    const float delta = B * B - 4.0f * A * C;
    if (delta >= 0.0f) {
        // The cut to whole numbers before the cube roots is part of the arithmetic to be matched,
        // and it shows in the result. For t³ - 1 = 0, delta is 81, V goes from -13.5 to -13 and W
        // from 13.5 to 13, so t comes out as about 0.9875 and not 1.
        const float V = std::trunc(b * A - 1.5f * a * B);
        const float W = std::trunc(1.5f * a * std::sqrt(delta));
        return (-b - cubeRoot(V + W) - cubeRoot(V - W)) / (3.0f * a);
    }
    // A negative delta goes with a positive A, which the square root and the power of 1.5 need.
    const float theta = std::acos((2.0f * A * b - 3.0f * a * B) / (2.0f * std::pow(A, 1.5f)));
    const float rootA = std::sqrt(A);
    const float cosine = std::cos(theta / 3.0f), sine = std::sin(theta / 3.0f);
    const float t1 = millis((-b - 2.0f * rootA * cosine) / (3.0f * a));
    const float t2 = millis((-b + rootA * (cosine + 1.7320508f * sine)) / (3.0f * a));
    const float t3 = millis((-b + rootA * (cosine - 1.7320508f * sine)) / (3.0f * a));
    // The roots are tested in a fixed order, not by size or by nearness to the previous t, so
    // changing the order can change which one a frame gets.
    if (inUnit(t1))
        return t1;
    if (inUnit(t2))
        return t2;
    if (inUnit(t3))
        return t3;
    log("erorr: %f, %f, %f", t1, t2, t3);
    return previous;
}

} // namespace

// Reading stops at the first bad field, so after a false return the key may be partly filled and
// has to be dropped. The handles are required only when the key is not a line tween.
bool readCurveKey(const rapidjson::Value& object, CurveKey& key) {
    FxJson json(object);
    if (!json.integer("index", key.index, true) || !json.number("attributes", key.value, true) ||
        !json.boolean("isLineTween", key.lineTween, true))
        return false;
    if (key.index < 0)
        return json.reject("index");
    return key.lineTween || (json.number("RX", key.rx, true) && json.number("RY", key.ry, true) &&
                             json.number("LX", key.lx, true) && json.number("LY", key.ly, true));
}

// Charges the stored values plus the frames each rising segment computes, cut off at lastFrame.
// Keys at 0, 10 and 50 with lastFrame 20 cost 21 + 10 + 10 = 41. Keys that jump back are charged
// again for every rise, because the bake loops over those frames again.
int64_t motionCurveCost(const std::vector<CurveKey>& keys, int32_t lastFrame) {
    // Widened first, since adding 1 to the largest 32-bit frame number would overflow.
    const int64_t last = lastFrame;
    int64_t cost = last + 1;
    for (size_t k = 1; k < keys.size(); ++k) {
        const int64_t from = keys[k - 1].index, to = std::min<int64_t>(keys[k].index, last);
        if (to > from)
            cost += to - from;
    }
    return cost;
}

int64_t shakeTrackCost(const std::vector<CurveKey>& keys) {
    // An entry of the track's map takes about as much memory as twelve baked floats.
    constexpr int64_t kEntryCost = 12;
    // Starts at two for the first key's entry and the closing zero: keys at 0 and 30 make 32
    // entries, so the cost is 384.
    int64_t entries = 2;
    for (size_t k = 1; k < keys.size(); ++k) {
        const int64_t from = keys[k - 1].index, to = keys[k].index;
        if (to > from)
            entries += to - from;
    }
    return entries * kEntryCost;
}

std::vector<float> bakeMotionCurve(const std::vector<CurveKey>& keys, int32_t lastFrame) {
    if (lastFrame < 0)
        return {};
    std::vector<float> v(static_cast<size_t>(lastFrame) + 1, 0.0f);
    const int64_t last = lastFrame;
    if (keys.empty())
        return v;
    const CurveKey& first = keys[0];
    // Frames before the first key hold its value; when that key lies past lastFrame, this fills
    // the whole result.
    for (int64_t f = 0; f <= std::min<int64_t>(first.index, last); ++f)
        v[static_cast<size_t>(f)] = first.value;
    float handleX = first.lineTween ? first.index : first.index + first.rx;
    float handleY = first.lineTween ? first.value : first.value + first.ry;
    for (size_t k = 1; k < keys.size(); ++k) {
        const CurveKey& p = keys[k - 1];
        const CurveKey& key = keys[k];
        const int64_t x0 = p.index, x3 = key.index;
        // The segment's frames that lie in the values; the curve keeps its full length.
        const int64_t end = std::min(x3, last);
        // Keeps every index written below inside the vector and the division by the length away
        // from zero. A segment skipped here still hands its end key's handle to the next one.
        if (x3 > x0 && x0 >= 0 && x0 < last) {
            if (key.lineTween || p.lineTween) {
                // Each frame adds to the one before, starting from the value already baked at x0
                // and not from p.value, so an offset that a curve left there carries through the
                // line. From 0 to 10 over four frames gives 2.5, 5, 7.5, 10.
                const float step = (key.value - p.value) / static_cast<float>(x3 - x0);
                for (int64_t f = x0 + 1; f <= end; ++f)
                    v[static_cast<size_t>(f)] = v[static_cast<size_t>(f - 1)] + step;
            } else {
                const float p0x = static_cast<float>(x0), p0y = p.value;
                const float p2x = static_cast<float>(x3) + key.lx, p2y = key.value + key.ly;
                const float p3x = static_cast<float>(x3), p3y = key.value;
                // Bezier control points rewritten as polynomial coefficients. Keys at frames 0 and
                // 30 with handles at 10 and 20 give c = 30 and a = b = 0, so frame 15 solves to t
                // = 0.5.
                const float c = 3.0f * (handleX - p0x);
                const float b = 3.0f * (p2x - handleX) - c;
                const float a = p3x - p0x - c - b;
                const float f1 = 3.0f * (handleY - p0y);
                const float g = 3.0f * (p2y - handleY) - f1;
                const float h = p3y - p0y - f1 - g;
                float t = 0.0f;
                for (int64_t f = x0 + 1; f <= end; ++f) {
                    // The last t is the fallback: a frame with no usable root repeats the value
                    // before it, or the start key's value at the segment's first frame.
                    t = solveMotion(a, b, c, p0x - static_cast<float>(f), t);
                    v[static_cast<size_t>(f)] = p0y + f1 * t + g * t * t + h * t * t * t;
                }
            }
        }
        handleX = key.lineTween ? key.index : key.index + key.rx;
        handleY = key.lineTween ? key.value : key.value + key.ry;
    }
    // Later frames repeat what was baked at the last key, which after a curve may differ slightly
    // from the key's own value.
    const int64_t lastKey = keys.back().index;
    if (lastKey >= 0 && lastKey < last)
        for (int64_t f = lastKey + 1; f <= last; ++f)
            v[static_cast<size_t>(f)] = v[static_cast<size_t>(lastKey)];
    return v;
}

std::map<int32_t, float> bakeShakeTrack(const std::vector<CurveKey>& keys) {
    std::map<int32_t, float> track;
    if (keys.empty())
        return track;
    const CurveKey& first = keys[0];
    track[first.index] = first.value;
    float hx = first.lineTween ? first.index : first.index + first.rx;
    float hy = first.lineTween ? first.value : first.value + first.ry;
    for (size_t k = 1; k < keys.size(); ++k) {
        const CurveKey& p = keys[k - 1];
        const CurveKey& key = keys[k];
        const int64_t a = p.index, bIndex = key.index;
        const float y0 = p.value, y3 = key.value;
        // Only the end key decides here, while bakeMotionCurve draws a line when either end is a
        // line tween. A curve can therefore leave a line key, and its first handle then sits on
        // the key itself.
        if (key.lineTween) {
            for (int64_t f = a + 1; f <= bIndex; ++f)
                track[static_cast<int32_t>(f)] =
                    track[static_cast<int32_t>(f - 1)] + (y3 - y0) / static_cast<float>(bIndex - a);
            hx = static_cast<float>(bIndex);
            hy = y3;
            continue;
        }
        const float fa = static_cast<float>(a), fb = static_cast<float>(bIndex);
        const float a1 = 3.0f * (hx - fa);
        const float a2 = 3.0f * ((fb + key.lx) - hx) - a1;
        const float a3 = (fb - fa) - a1 - a2;
        const float b1 = 3.0f * (hy - y0);
        const float b2 = 3.0f * ((y3 + key.ly) - hy) - b1;
        const float b3 = (y3 - y0) - b1 - b2;
        const float A = 3.0f * a3;
        // A already holds three times the cubic coefficient, so D0 is what solveMotion calls A.
        const float D0 = a2 * a2 - a1 * A;
        const double P = std::pow(static_cast<double>(D0), 1.5);
        // For a negative D0 both this and P are NaN; they are read only where delta is negative,
        // which needs D0 above zero.
        const float s = std::sqrt(D0);
        float tp = 0.0f;
        for (int64_t f = a + 1; f <= bIndex; ++f) {
            const float d = fa - static_cast<float>(f);
            // Keeps the last frame's t when none of the three roots below is in range.
            float t = tp;
            if (A == 0.0f) {
                t = solveLowerDegree(a2, a1, d, tp);
            } else {
                // The products inside the casts are still formed in single precision and widened
                // afterwards; moving a cast would alter the baked values.
                const double Q = static_cast<double>(a1 * a2) - 9.0 * static_cast<double>(a3 * d);
                const double delta =
                    Q * Q - 4.0 * static_cast<double>(D0) * static_cast<double>(a1 * a1 - 3.0f * a2 * d);
                if (delta >= 0.0) {
                    const float u = static_cast<float>(std::trunc(a2 * D0 - 1.5 * a3 * Q));
                    const float w = static_cast<float>(std::trunc(1.5f * a3 * std::sqrt(delta)));
                    t = (-a2 - cubeRoot(u + w) - cubeRoot(u - w)) / A;
                } else {
                    const float theta = static_cast<float>(std::acos((2.0 * D0 * a2 - Q * A) / (2.0 * P)));
                    const float c = std::cos(theta / 3.0f);
                    const float t1 = millis((-a2 - 2.0f * s * c) / A);
                    const float m = s * c - a2;
                    const float kk = s * std::sin(theta / 3.0f) * 1.7320508f;
                    const float t2 = millis((m + kk) / A);
                    const float t3 = millis((m - kk) / A);
                    if (inUnit(t1))
                        t = t1;
                    else if (inUnit(t2))
                        t = t2;
                    else if (inUnit(t3))
                        t = t3;
                    else
                        log("erorr: %f, %f, %f", t1, t2, t3);
                }
            }
            track[static_cast<int32_t>(f)] = y0 + b1 * t + b2 * t * t + b3 * t * t * t;
            tp = t;
        }
        hx = fb + key.rx;
        hy = y3 + key.ry;
    }
    // No entry past the largest frame number.
    if (keys.back().index < INT32_MAX)
        track[keys.back().index + 1] = 0.0f;
    return track;
}

} // namespace fx
} // namespace gx
