#pragma once

#include <cstring>
#include <memory>

#include "base/Ref.h"
#include "math/Quaternion.h"

namespace gx {

// Any other value evaluates to nothing inside the key range.
enum class CurveEvaluation : unsigned int { LINEAR = 0, NEAREST = 1, QUATERNION_SLERP = 2 };

// One key-frame curve of N floats a key (3: translation or scale, 4: a rotation
// quaternion x, y, z, w); key times are fractions of the animation, ascending.
// Immutable after creation.
template <int N> class AnimationCurve : public Ref {
public:
    // Copies count key times and count x N values; autoreleased.
    static AnimationCurve* create(const float* keytime, const float* value, int count) {
        AnimationCurve* curve = createUnpooled(keytime, value, count);
        if (curve)
            curve->autorelease();
        return curve;
    }
    // The same with the one reference left to the caller, pool untouched, so that a curve
    // set built off the main thread owns its curves alone. Null for no keys.
    static AnimationCurve* createUnpooled(const float* keytime, const float* value, int count) {
        if (count < 1)
            return nullptr;
        auto* curve = new AnimationCurve();
        curve->_keytime.reset(new float[count]);
        curve->_value.reset(new float[count * N]);
        std::memcpy(curve->_keytime.get(), keytime, sizeof(float) * count);
        std::memcpy(curve->_value.get(), value, sizeof(float) * count * N);
        curve->_count = count;
        return curve;
    }

    // Writes the value at the time into dst (N floats). Outside the key range the end key
    // is copied whatever the type; inside it an unknown type writes nothing.
    void evaluate(float time, float* dst, CurveEvaluation type) const { evaluate(time, dst, type, nullptr); }
    // The same, first trying the interval *hint from an earlier call (any value will do),
    // and leaving the one used there: a caller whose time moves a little each call skips
    // the search. The hint is taken only when the time lies strictly inside it, where no
    // other interval holds the time, so the result is the same as without it.
    void evaluate(float time, float* dst, CurveEvaluation type, int* hint) const {
        if (_count == 1 || time <= _keytime[0]) {
            std::memcpy(dst, _value.get(), _componentSizeByte);
            return;
        }
        if (time >= _keytime[_count - 1]) {
            std::memcpy(dst, &_value[(_count - 1) * N], _componentSizeByte);
            return;
        }
        int index = hint ? *hint : -1;
        if (index < 0 || index >= _count - 1 || !(_keytime[index] < time && time < _keytime[index + 1])) {
            index = findKeyIndex(time);
            if (hint)
                *hint = index;
        }
        if (index < 0 || type > CurveEvaluation::QUATERNION_SLERP)
            return;
        const float span = _keytime[index + 1] - _keytime[index];
        // A zero-width interval holds only its own key time.
        const float u = span > 0.0f ? (time - _keytime[index]) / span : 0.0f;
        const float* from = &_value[index * N];
        const float* to = from + N;
        switch (type) {
        case CurveEvaluation::LINEAR:
            for (int i = 0; i < N; ++i)
                dst[i] = from[i] + u * (to[i] - from[i]);
            break;
        case CurveEvaluation::NEAREST:
            std::memcpy(dst, u > 0.5f || u < -0.5f ? to : from, _componentSizeByte);
            break;
        case CurveEvaluation::QUATERNION_SLERP:
            if constexpr (N == 4) {
                Quaternion result;
                Quaternion::slerp(Quaternion(from[0], from[1], from[2], from[3]),
                                  Quaternion(to[0], to[1], to[2], to[3]), u, &result);
                dst[0] = result.x;
                dst[1] = result.y;
                dst[2] = result.z;
                dst[3] = result.w;
            }
            break;
        default:
            break;
        }
    }

    // The interval i with t_i <= time <= t_(i+1), or -1 (no interval holds the time).
    int findKeyIndex(float time) const {
        int low = 0;
        int high = _count - 2;
        while (low <= high) {
            const int mid = low + (high - low) / 2;
            if (_keytime[mid] <= time && time <= _keytime[mid + 1])
                return mid;
            if (_keytime[mid] > time)
                high = mid - 1;
            else
                low = mid + 1;
        }
        return -1;
    }

    int getCount() const { return _count; }
    const float* getKeyTimes() const { return _keytime.get(); }
    const float* getValues() const { return _value.get(); }

private:
    AnimationCurve() = default;

    std::unique_ptr<float[]> _value;
    std::unique_ptr<float[]> _keytime;
    int _count = 0;
    int _componentSizeByte = sizeof(float) * N;
};

} // namespace gx
