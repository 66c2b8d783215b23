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

// A key frame object: "index", "attributes", "isLineTween" and, for a curve key, the
// handles. False for a missing or mistyped key or an index outside 0 .. maxKeyFrame + 1.
bool readCurveKey(const rapidjson::Value& object, CurveKey& key, int32_t maxKeyFrame);

// One value per frame 0 .. lastFrame. Keys are expected in rising order with indices in
// 0 .. lastFrame + 1; nothing is written outside the values.
std::vector<float> bakeMotionCurve(const std::vector<CurveKey>& keys, int32_t lastFrame);

// Entries from the first key to one past the last, which is 0.
std::map<int32_t, float> bakeShakeTrack(const std::vector<CurveKey>& keys);

} // namespace fx
} // namespace gx
