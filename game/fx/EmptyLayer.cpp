/*
 * Builds an effect's tree of layers and drives it frame by frame. `createFromArchetype` makes and
 * sets up the layers in one pass and hangs them by name in a second, so a layer may name a parent
 * that comes later in the file. During play `updateFrames` reads the visibility bits, counts
 * visible frames and runs the motions, then `flushVisibleTime` turns the counts into seconds for
 * `advance`. Both walk `_childLayers` and not the node children, so a layer that was moved onto a
 * model's bone is still driven.
 */
#include "game/fx/EmptyLayer.h"

#include <map>
#include <string>

#include "base/Log.h"
#include "game/fx/EffectArchetype.h"
#include "game/fx/FxEffect.h"
#include "game/fx/GeometryLayer.h"
#include "game/fx/MeshLayer.h"
#include "game/fx/Motion.h"
#include "game/fx/ParticleLayer.h"

namespace gx {
namespace fx {

namespace {

// The layer class of a type.
EmptyLayer* makeLayer(ELayerType type) {
    switch (type) {
    case ELayerTypeGeometry:
        return GeometryLayer::create();
    case ELayerTypeModel:
        return MeshLayer::create();
    case ELayerTypeParticle:
        return ParticleLayer::create();
    case ELayerTypeHang:
        return EmptyLayer::create();
    }
    // A type without a case gives null: `createFromArchetype` leaves that layer out, and layers
    // that name it as their parent go to the root.
    return nullptr;
}

} // namespace

EmptyLayer* EmptyLayer::create() {
    return createAutoreleased<EmptyLayer>();
}

EmptyLayer::EmptyLayer() = default;

EmptyLayer::~EmptyLayer() = default;

void EmptyLayer::setEffect(FxEffect* effect) {
    _effect.reset(effect);
}

FxEffect* EmptyLayer::getEffect() const {
    return _effect.peek();
}

bool EmptyLayer::hasLostEffect() const {
    // Both halves are needed: a layer that was never given an effect peeks null as well, but it
    // has lost nothing and must still be visited.
    return !_effect.isSetTo(nullptr) && _effect.peek() == nullptr;
}

void EmptyLayer::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (hasLostEffect())
        return;
    Node::visit(renderer, parentTransform, parentFlags);
}

EmptyLayer* EmptyLayer::createFromArchetype(const EffectArchetype& archetype, FxEffect* effect) {
    EmptyLayer* root = EmptyLayer::create();
    if (root == nullptr)
        return nullptr;
    // The root gets no archetype, so its own visibility stays false and it only passes frames on
    // to the layers below.
    root->setEffect(effect);
    // Byte-wise name order: siblings are hung in this order, not in file order.
    std::map<std::string, EmptyLayer*> byName;
    for (const auto& layerArchetype : archetype.layers) {
        // Only layers that were made enter the map, so a name whose first layer had an unknown
        // type is still free for a later one.
        if (byName.count(layerArchetype->name) != 0) {
            log("effect layer name %s used twice; the first layer is kept", layerArchetype->name.c_str());
            continue;
        }
        EmptyLayer* layer = makeLayer(layerArchetype->type);
        if (layer == nullptr)
            continue;
        // Effect and archetype are set before `initWithArchetype`, which is virtual: a derived
        // layer can already read both there.
        layer->setEffect(effect);
        layer->setArchetype(layerArchetype.get());
        layer->initWithArchetype(layerArchetype.get());
        byName.emplace(layerArchetype->name, layer);
    }
    for (const auto& entry : byName) {
        EmptyLayer* layer = entry.second;
        const std::string& hang = layer->getArchetype()->hangObjId;
        const auto parent = hang.empty() ? byName.end() : byName.find(hang);
        // The end iterator stands for no parent, be it an empty name or an unknown one; a layer
        // that names itself also goes to the root. The cast below relies on `makeLayer` giving a
        // MeshLayer for ELayerTypeModel.
        if (parent == byName.end() || parent->second == layer)
            root->addChildLayer(layer);
        else if (parent->second->getArchetype()->type == ELayerTypeModel)
            static_cast<MeshLayer*>(parent->second)
                ->attachChildToBone(layer, layer->getArchetype()->hangBoneName);
        else
            parent->second->addChildLayer(layer);
    }
    return root;
}

void EmptyLayer::addChildLayer(EmptyLayer* layer) {
    if (layer == nullptr)
        return;
    addChild(layer, layer->getLocalZOrder(), layer->getTag());
    if (layer->getParent() == this)
        _childLayers.emplace_back(layer);
}

void EmptyLayer::listHolds(std::vector<const Ref*>& holds) const {
    // `_childLayers` retains its layers apart from the node children, so those that now hang
    // elsewhere have to be reported too.
    Node::listHolds(holds);
    for (const RefPtr<EmptyLayer>& layer : _childLayers)
        holds.push_back(layer.get());
}

void EmptyLayer::updateFrames(int toFrame, int fromFrame) {
    bool visible = false;
    if (_archetype != nullptr && !_archetype->visibility.empty()) {
        const std::vector<bool>& bits = _archetype->visibility;
        const int count = static_cast<int>(bits.size());
        // Walks each frame of the step but keeps only the last bit as the state. From -1 to 2 with
        // bits 1, 0, 1 the count grows by 2 and the layer ends visible. Without bits it stays
        // hidden.
        for (int frame = fromFrame + 1; frame <= toFrame; ++frame) {
            // A frame outside the track takes the nearest end: with 10 bits, frame 14 reads bit 9.
            const bool bit = frame < 0       ? bits[0]
                             : frame < count ? bits[static_cast<std::size_t>(frame)]
                                             : bits[static_cast<std::size_t>(count - 1)];
            if (bit)
                ++_visibleFrameCount;
            visible = bit;
        }
    }
    // Compares the ends of steps only, so a flicker inside one step is not reported.
    // `_lastVisible` changes after the call: an override still sees the old value.
    if (visible != _lastVisible) {
        onVisibilityChanged(toFrame, fromFrame);
        _lastVisible = visible;
    }
    _visibleNow = visible;
    // Motions go straight to the last frame of the step; the frames between are not replayed.
    if (visible) {
        for (const auto& motion : _motions)
            motion->update(toFrame);
    }
    for (const auto& child : _childLayers)
        child->updateFrames(toFrame, fromFrame);
}

void EmptyLayer::flushVisibleTime() {
    for (const auto& child : _childLayers)
        child->flushVisibleTime();
    // Three visible frames give 0.1 seconds. The call is made with 0 seconds too when no frame was
    // visible, so overrides must accept that.
    advance(static_cast<float>(_visibleFrameCount) / 30.0f, 30.0f);
    _visibleFrameCount = 0;
}

void EmptyLayer::onTreeReady() {
    for (const auto& child : _childLayers)
        child->onTreeReady();
}

void EmptyLayer::restart() {
    // `isVisibleNow` is false until the next `updateFrames` has read the bits again.
    _visibleNow = false;
    for (const auto& motion : _motions) {
        motion->setCurrentFrame(0);
        motion->restore();
    }
    for (const auto& child : _childLayers)
        child->restart();
}

void EmptyLayer::initWithArchetype(const LayerArchetype* archetype) {
    if (archetype == nullptr)
        return;
    setScaleX(archetype->scale.x);
    setScaleY(archetype->scale.y);
    setScaleZ(archetype->scale.z);
    setRotation3D(archetype->rotation);
    setPosition3D(archetype->position);
    // Cleared first, so a second call replaces the motions instead of doubling them.
    _motions.clear();
    for (const MotionArchetype& motionArchetype : archetype->motions) {
        std::shared_ptr<Motion> motion(Motion::create(&motionArchetype));
        if (!motion)
            continue;
        // Motions come after the pose, so they start from a node that is already placed. All
        // motions of a layer share its one `_motionState`.
        motion->setTarget(this, &_motionState);
        motion->setCurrentFrame(0);
        motion->bind();
        motion->update(0);
        _motions.push_back(std::move(motion));
    }
}

// Root and hang layers have nothing to switch; drawable layers override this.
void EmptyLayer::onVisibilityChanged(int /*toFrame*/, int /*fromFrame*/) {}

void EmptyLayer::advance(float /*seconds*/, float /*frameRate*/) {}

} // namespace fx
} // namespace gx
