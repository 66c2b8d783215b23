#pragma once

#include <cstdint>
#include <vector>

#include <rapidjson/fwd.h>

namespace gx {
class Node;

namespace fx {

class BakeBudget;
struct MotionState;

// One keyframed track of a layer as read from the file: a value per frame of the effect.
struct MotionArchetype {
    std::vector<float> values;
    int32_t type = 0;
    int32_t lastKeyFrame = 0;
};

// Reads a layer's "childLayers" motions, each baked over frames 0 .. maxKeyFrame, taking
// what they cost from the budget. False for a type outside the 22 names, a missing key, a
// key of another type, no key frames, a negative key index or a budget that is spent.
bool loadMotionArchetypes(std::vector<MotionArchetype>& motions, const rapidjson::Value& childLayers,
                          int32_t maxKeyFrame, BakeBudget& budget);

// The type number of a motion name; -1 for any other text.
int32_t motionTypeFromName(const char* name);

// A running track on one layer: the transform kinds move the node relative to where it
// was at bind, the others set values of the layer's motion state.
class Motion {
public:
    virtual ~Motion() = default;

    // Null for a type outside 0 .. 21.
    static Motion* create(const MotionArchetype* archetype);

    void setTarget(Node* node, MotionState* state) {
        _node = node;
        _state = state;
    }
    void setCurrentFrame(int32_t frame) { _currentFrame = frame; }
    int32_t getCurrentFrame() const { return _currentFrame; }
    const MotionArchetype* getArchetype() const { return _archetype; }

    // Applies frame f, unless the motion already applied a frame past its last key and the
    // effect moves on: that value holds for the rest of the timeline.
    void update(int32_t frame);

    virtual void restore() {}
    virtual void bind() {}
    virtual void apply(int32_t /*frame*/) {}

protected:
    float value(int32_t frame) const { return _archetype->values[static_cast<size_t>(frame)]; }

    const MotionArchetype* _archetype = nullptr;
    Node* _node = nullptr;
    MotionState* _state = nullptr;
    int32_t _currentFrame = 0;
};

} // namespace fx
} // namespace gx
