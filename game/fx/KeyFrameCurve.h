#pragma once

// Key-frame curves of effect files baked into one value per frame when the file is read:
// the motion curves of a layer and the effect's screen-shake track. Both follow the
// authoring tool's own arithmetic (whole-number truncations included), so that effects
// tuned against it look the same.

#include <cstdint>
#include <map>
#include <vector>

#include <rapidjson/fwd.h>

namespace gx {
namespace fx {

struct CurveKey {
    int32_t index = 0;
    float value = 0.0f;
    bool lineTween = true;
    // Handle offsets from the key in frames and value units; read only when not a line tween.
    float rx = 0.0f, ry = 0.0f, lx = 0.0f, ly = 0.0f;
};

// How many more per-frame values the curves of one file may bake, counting what is stored
// and what is computed alike: a few keys far apart must not make the loader allocate or
// loop without bound.
class BakeBudget {
public:
    explicit BakeBudget(int64_t values) : _left(values) {}
    // False, taking nothing, when more is asked than is left.
    bool take(int64_t values) {
        if (values < 0 || values > _left)
            return false;
        _left -= values;
        return true;
    }

private:
    int64_t _left;
};

// A key frame object: "index", "attributes", "isLineTween" and, for a curve key, the
// handles. False for a missing or mistyped key or a negative index.
bool readCurveKey(const rapidjson::Value& object, CurveKey& key);

// What bakeMotionCurve and bakeShakeTrack cost for these keys, in baked floats' worth.
int64_t motionCurveCost(const std::vector<CurveKey>& keys, int32_t lastFrame);
int64_t shakeTrackCost(const std::vector<CurveKey>& keys);

// One value per frame 0 .. lastFrame (lastFrame at least 0). Keys are expected in rising
// order with indices of at least 0; a segment reaching past lastFrame is baked up to it.
std::vector<float> bakeMotionCurve(const std::vector<CurveKey>& keys, int32_t lastFrame);

// Entries from the first key to one past the last, which is 0.
std::map<int32_t, float> bakeShakeTrack(const std::vector<CurveKey>& keys);

} // namespace fx
} // namespace gx
