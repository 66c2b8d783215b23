/*
 * Ties a model sprite to an effect layer, which creates it, feeds it time while visible and
 * replays its action on restart. The plain pointer to the model is valid only while the model is
 * the layer's child: the detach hook clears it, and both the hook and the destructor cut the
 * model's link back to the layer. Other layers can hang on the model's bones.
 */
#include "game/fx/MeshLayer.h"

#include "3d/AttachNode.h"
#include "base/Log.h"
#include "game/fx/EffectArchetype.h"
#include "game/fx/FxEffect.h"
#include "game/fx/FxModelSprite.h"
#include "math/Vec3.h"

namespace gx {
namespace fx {

MeshLayer* MeshLayer::create() {
    return createAutoreleased<MeshLayer>();
}

// A model a script still holds outlives the layer it drew through.
MeshLayer::~MeshLayer() {
    if (_model != nullptr)
        _model->detachFromLayer();
}

const ModelLayerArchetype* MeshLayer::getModelArchetype() const {
    const LayerArchetype* archetype = getArchetype();
    // The type tag is what makes the downcast valid; any other archetype leaves the layer without
    // a model.
    if (archetype == nullptr || archetype->type != ELayerTypeModel)
        return nullptr;
    return static_cast<const ModelLayerArchetype*>(archetype);
}

void MeshLayer::initWithArchetype(const LayerArchetype* archetype) {
    if (_model != nullptr) {
        log("effect mesh layer initialised twice; the first model stays");
        return;
    }
    EmptyLayer::initWithArchetype(archetype);
    if (getModelArchetype() == nullptr)
        return;
    // Kept only once it is a child: the pointer does not retain it.
    FxModelSprite* model = FxModelSprite::create(this);
    if (model != nullptr && tryAddChild(model))
        _model = model;
}

void MeshLayer::advance(float seconds, float /*frameRate*/) {
    // Time that passes while the layer is hidden is dropped, so the model resumes where it
    // stopped.
    if (_model != nullptr && _visibleNow)
        _model->updateEffect(seconds);
}

void MeshLayer::restart() {
    EmptyLayer::restart();
    if (_model != nullptr)
        _model->replayAction();
}

void MeshLayer::onChildDetached(Node* child) {
    EmptyLayer::onChildDetached(child);
    if (child != nullptr && child == _model) {
        // What it drew through (the layer's motions, the effect's buffers) stays here.
        _model->detachFromLayer();
        _model = nullptr;
    }
}

void MeshLayer::attachChildToBone(EmptyLayer* child, const std::string& boneName) {
    if (child == nullptr)
        return;
    AttachNode* bone = (_model != nullptr && !boneName.empty()) ? _model->getAttachNode(boneName) : nullptr;
    if (bone == nullptr) {
        addChildLayer(child);
        return;
    }
    const FxEffect* effect = getEffect();
    if (effect != nullptr && effect->getOption() > 1)
        bone->setRotation3D(Vec3(90.0f, 0.0001f, 0.0001f));
    bone->addChild(child);
    // A child under a bone is entered in the layer's own list here, and only if the bone really
    // took it.
    if (child->getParent() == bone)
        _childLayers.emplace_back(child);
}

} // namespace fx
} // namespace gx
