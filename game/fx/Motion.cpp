/*
 * Loads baked motion curves from JSON and plays them on a node or on the layer's motion state.
 * loadMotionArchetypes maps each name to a type number and bakes its keys; Motion::create turns
 * that number into the matching class. bind then records the node's placement, update picks the
 * frames worth applying, and restore puts the placement back. Transform kinds write to the node
 * relative to that base, while the other kinds that act store plain values in the shared state and
 * raise a change flag for the drawing side.
 */
#include "game/fx/Motion.h"

#include <cstring>

#include <rapidjson/document.h>

#include "2d/Node.h"
#include "game/fx/FxJson.h"
#include "game/fx/KeyFrameCurve.h"
#include "game/fx/MotionState.h"
#include "math/Vec3.h"

namespace gx {
namespace fx {

namespace {

// A name's position is its type number and also its index in kFactories, so both tables must keep
// the same order.
const char* const kMotionNames[] = {"X",         "Y",         "Z",           "RotationX", "RotationY",
                                    "RotationZ", "ScaleXYZ",  "ScaleX",      "ScaleY",    "ScaleZ",
                                    "Alpha",     "U",         "V",           "UVScale",   "UVRotate",
                                    "MaskU",     "MaskV",     "MaskUVScale", "MaskUVRot", "Circumference",
                                    "UpRadius",  "DownRadius"};
constexpr int32_t kMotionKinds = sizeof kMotionNames / sizeof kMotionNames[0];

} // namespace

// The match is exact and case-sensitive; an unknown name gives -1, which the loader rejects.
int32_t motionTypeFromName(const char* name) {
    for (int32_t i = 0; i < kMotionKinds; ++i)
        if (std::strcmp(kMotionNames[i], name) == 0)
            return i;
    return -1;
}

bool loadMotionArchetypes(std::vector<MotionArchetype>& motions, const rapidjson::Value& childLayers,
                          int32_t maxKeyFrame, BakeBudget& budget) {
    // The old contents go even when loading fails, and a failure midway leaves the list partly
    // filled, so it is usable only after a true return.
    motions.clear();
    if (!childLayers.IsArray())
        return false;
    motions.resize(childLayers.Size());
    for (rapidjson::SizeType i = 0; i < childLayers.Size(); ++i) {
        FxJson json(childLayers[i]);
        std::string type;
        if (!json.string("type", type, true))
            return false;
        motions[i].type = motionTypeFromName(type.c_str());
        // std::strcmp stops at the first NUL, so a name with one embedded could pass as a known
        // kind; comparing the lengths rejects it.
        if (motions[i].type < 0 || type.size() != std::strlen(type.c_str()))
            return json.reject("type");
        const rapidjson::Value* block = json.object("frameBlock", true);
        if (block == nullptr)
            return false;
        FxJson frames(*block);
        const rapidjson::Value* list = frames.array("keyFrames", true);
        if (list == nullptr)
            return false;
        // An empty list is refused here because keys.back() below needs at least one key.
        if (list->Empty())
            return frames.reject("keyFrames");
        std::vector<CurveKey> keys(list->Size());
        for (rapidjson::SizeType k = 0; k < list->Size(); ++k)
            if (!readCurveKey((*list)[k], keys[k]))
                return false;
        // The budget is charged before the bake allocates, and it is shared by all the motions in
        // this list.
        if (!budget.take(motionCurveCost(keys, maxKeyFrame)))
            return frames.reject("keyFrames (more frames than a file may bake)");
        // Every motion gets maxKeyFrame + 1 values, however early its own keys end; lastKeyFrame
        // remembers where they do.
        motions[i].values = bakeMotionCurve(keys, maxKeyFrame);
        motions[i].lastKeyFrame = keys.back().index;
    }
    return true;
}

void Motion::update(int32_t frame) {
    // A frame outside the baked values changes nothing, and _currentFrame stays as it was.
    if (frame < 0 || static_cast<size_t>(frame) >= _archetype->values.size())
        return;
    // Applies while the last applied frame has not passed the last key, or when time stands still
    // or runs back, as in a loop. With the last key at 10, frame 11 after 10 is still applied, so
    // the held end value is reached even when frames are skipped; 12 is then left out, and a
    // return to 0 applies again.
    if (_currentFrame >= frame || _archetype->lastKeyFrame >= _currentFrame) {
        apply(frame);
        _currentFrame = frame;
    }
}

// ---- the transform kinds: relative to the node's placement at bind ----

class XMotion : public Motion {
public:
    // Every apply starts from this base and does not add to the current position, so frames can be
    // skipped or repeated without drift.
    void bind() override { _base = _node->getPositionX(); }
    void apply(int32_t frame) override { _node->setPositionX(_base + value(frame)); }
    void restore() override { _node->setPositionX(_base); }

private:
    float _base = 0.0f;
};

class YMotion : public Motion {
public:
    void bind() override { _base = _node->getPositionY(); }
    void apply(int32_t frame) override { _node->setPositionY(_base + value(frame)); }
    void restore() override { _node->setPositionY(_base); }

private:
    float _base = 0.0f;
};

class ZMotion : public Motion {
public:
    void bind() override { _base = _node->getPositionZ(); }
    // Z runs against the curve: a value of 5 on a base of 0 puts the node at -5.
    void apply(int32_t frame) override { _node->setPositionZ(_base - value(frame)); }
    void restore() override { _node->setPositionZ(_base); }

private:
    float _base = 0.0f;
};

// One component of the 3D rotation: read whole, changed, written back whole.
template <int Axis> class RotationMotion : public Motion {
public:
    void bind() override { _base = component(_node->getRotation3D()); }
    // Rotation is subtracted as well, on all three axes.
    void apply(int32_t frame) override { set(_base - value(frame)); }
    void restore() override { set(_base); }

private:
    static float& component(Vec3& v) { return Axis == 0 ? v.x : Axis == 1 ? v.y : v.z; }
    static float component(const Vec3& v) { return Axis == 0 ? v.x : Axis == 1 ? v.y : v.z; }
    void set(float angle) {
        // Read afresh each time, because motions on the other axes may have turned the same node;
        // a vector kept from bind would undo their work.
        Vec3 rotation = _node->getRotation3D();
        component(rotation) = angle;
        _node->setRotation3D(rotation);
    }
    float _base = 0.0f;
};

class RotationXMotion : public RotationMotion<0> {};
class RotationYMotion : public RotationMotion<1> {};
class RotationZMotion : public RotationMotion<2> {};

class ScaleXYZMotion : public Motion {
public:
    void bind() override {
        _x = _node->getScaleX();
        _y = _node->getScaleY();
        _z = _node->getScaleZ();
        // Frame 0 takes effect at bind, unlike the position and rotation kinds, which wait for the
        // first update. The archetype must therefore be set before bind. The curve is an offset
        // and not a factor: a base of 1 with a value of 0.5 gives 1.5.
        apply(0);
    }
    void apply(int32_t frame) override {
        const float v = value(frame);
        _node->setScaleX(_x + v);
        _node->setScaleY(_y + v);
        _node->setScaleZ(_z + v);
    }
    void restore() override {
        _node->setScaleX(_x);
        _node->setScaleY(_y);
        _node->setScaleZ(_z);
    }

private:
    float _x = 0.0f, _y = 0.0f, _z = 0.0f;
};

// One scale component, relative to its value at bind, which already applies frame 0.
template <int Axis> class ScaleAxisMotion : public Motion {
public:
    void bind() override {
        // With two scale motions on one node, the one bound second takes as its base the scale the
        // first has just set.
        _base = get();
        apply(0);
    }
    void apply(int32_t frame) override { set(_base + value(frame)); }
    void restore() override { set(_base); }

private:
    float get() const {
        return Axis == 0 ? _node->getScaleX() : Axis == 1 ? _node->getScaleY() : _node->getScaleZ();
    }
    void set(float scale) {
        if (Axis == 0)
            _node->setScaleX(scale);
        else if (Axis == 1)
            _node->setScaleY(scale);
        else
            _node->setScaleZ(scale);
    }
    float _base = 0.0f;
};

class ScaleXMotion : public ScaleAxisMotion<0> {};
class ScaleYMotion : public ScaleAxisMotion<1> {};
class ScaleZMotion : public ScaleAxisMotion<2> {};

// ---- the motion-state kinds: absolute values, with the group's change flag ----

namespace {
// Only raises the flag, never lowers it; the reader does that once it has taken the change, as
// GeometryPlane::draw does. An unchanged value leaves the flag alone and so spares a rewrite of
// the vertices.
void setFlagged(float& target, float v, bool& flag) {
    if (target != v)
        flag = true;
    target = v;
}
} // namespace

class AlphaMotion : public Motion {
public:
    void apply(int32_t frame) override {
        // The state holds an offset to the material's alpha: a plane with material alpha 1 and a
        // value of -0.25 is drawn at 0.75.
        setFlagged(_state->alphaOffset, value(frame), _state->colorChanged);
    }
};

class UMotion : public Motion {
public:
    void apply(int32_t frame) override { setFlagged(_state->uOffset, value(frame), _state->textureChanged); }
};

class VMotion : public Motion {
public:
    void apply(int32_t frame) override { setFlagged(_state->vOffset, value(frame), _state->textureChanged); }
};

class UVScaleMotion : public Motion {
public:
    void apply(int32_t frame) override {
        setFlagged(_state->uvScaleU, value(frame), _state->textureChanged);
        setFlagged(_state->uvScaleV, value(frame), _state->textureChanged);
    }
};

class UVRotationMotion : public Motion {};

class MaskUMotion : public Motion {
public:
    void apply(int32_t frame) override {
        // Mask offsets are stored negated, unlike U and V: a value of 0.2 is kept as -0.2. A value
        // of 0 becomes -0, which compares equal to 0 and raises no flag.
        setFlagged(_state->maskUOffset, -value(frame), _state->maskChanged);
    }
};

class MaskVMotion : public Motion {
public:
    void apply(int32_t frame) override {
        setFlagged(_state->maskVOffset, -value(frame), _state->maskChanged);
    }
};

class MaskUVScaleMotion : public Motion {
public:
    void apply(int32_t frame) override {
        setFlagged(_state->maskUVScaleU, value(frame), _state->maskChanged);
        setFlagged(_state->maskUVScaleV, value(frame), _state->maskChanged);
    }
};

class MaskUVRotationMotion : public Motion {};

class CircumferenceMotion : public Motion {
public:
    void apply(int32_t frame) override {
        // The three shape kinds raise their flag on every apply, even for an equal value; what
        // limits this is that update stops applying once the last key is passed.
        _state->circumference = value(frame);
        _state->shapeChanged = true;
    }
};

class UpRadiusMotion : public Motion {
public:
    void apply(int32_t frame) override {
        _state->upRadiusOffset = value(frame);
        _state->shapeChanged = true;
    }
};

class DownRadiusMotion : public Motion {
public:
    void apply(int32_t frame) override {
        _state->downRadiusOffset = value(frame);
        _state->shapeChanged = true;
    }
};

namespace {
template <class Kind> Motion* make() {
    return new Kind();
}
using Factory = Motion* (*)();
// Indexed directly by the type number. A new kind needs its entry at the same place here and in
// kMotionNames.
const Factory kFactories[] = {
    make<XMotion>,
    make<YMotion>,
    make<ZMotion>,
    make<RotationXMotion>,
    make<RotationYMotion>,
    make<RotationZMotion>,
    make<ScaleXYZMotion>,
    make<ScaleXMotion>,
    make<ScaleYMotion>,
    make<ScaleZMotion>,
    make<AlphaMotion>,
    make<UMotion>,
    make<VMotion>,
    make<UVScaleMotion>,
    make<UVRotationMotion>,
    make<MaskUMotion>,
    make<MaskVMotion>,
    make<MaskUVScaleMotion>,
    make<MaskUVRotationMotion>,
    make<CircumferenceMotion>,
    make<UpRadiusMotion>,
    make<DownRadiusMotion>,
};
// Checks only the number of factories, not their order or the length of the name table.
static_assert(sizeof kFactories / sizeof kFactories[0] == 22, "one factory per motion kind");
} // namespace

// Gives null for a missing archetype or a type outside the table. The result comes from new, so
// the caller owns it, and _node or _state must be in place before bind or apply uses them.
Motion* Motion::create(const MotionArchetype* archetype) {
    if (archetype == nullptr || archetype->type < 0 || archetype->type >= kMotionKinds)
        return nullptr;
    Motion* motion = kFactories[archetype->type]();
    // Kept as a pointer, so the archetype list must outlive the motion; loading into that list
    // again would leave this dangling.
    motion->_archetype = archetype;
    return motion;
}

} // namespace fx
} // namespace gx
