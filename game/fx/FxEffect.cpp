/*
 * Creates effect nodes, binds an archetype to them, hangs them on models and draws them. `create`
 * takes the archetype from the cache, and `initWithArchetype` builds the layer tree, prepares the
 * batch buffers and then tells the layers. On each visit the layers queue their drawing first, and
 * the batch renderer then draws or drops it. Layers hung on a model's bones have left the node
 * tree, so `_attachedLayers` holds them until `removeFromModel` or the destructor takes them off.
 */
#include "game/fx/FxEffect.h"

#include <cmath>

#include "3d/AttachNode.h"
#include "3d/Sprite3D.h"
#include "base/Log.h"
#include "game/fx/BatchRenderer.h"
#include "game/fx/EffectArchetype.h"
#include "game/fx/EmptyLayer.h"
#include "game/fx/FxArchetypeCache.h"
#include "game/fx/TexCoordTransform.h"
#include "math/Mat4.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

namespace gx {
namespace fx {

namespace {

Quaternion aboutX(float radians) {
    return Quaternion(Vec3(1.0f, 0.0f, 0.0f), radians);
}

// The quaternion product a * b, which turns by b first and then by a; swapping the arguments gives
// another rotation.
Quaternion product(const Quaternion& a, const Quaternion& b) {
    return Quaternion(
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

} // namespace

FxEffect* FxEffect::create(const std::string& path, int option) {
    FxEffect* effect = createAutoreleased<FxEffect>();
    if (effect == nullptr)
        return nullptr;
    // Option and path are set before the tree is built, because layers can read the option through
    // their effect while they are set up.
    effect->_option = option;
    effect->_path = path;
    effect->_batchRenderer->setEffectName(path);
    FxArchetypeCache* cache = FxArchetypeCache::getInstance();
    if (const EffectArchetype* archetype = cache->getEffectArchetype(path, 1))
        effect->initWithArchetype(archetype);
    else
        cache->checkExistAndDownload(path, nullptr);
    return effect;
}

void FxEffect::checkExistAndDownload(const std::string& path, const std::function<void(bool)>& callback) {
    FxArchetypeCache::getInstance()->checkExistAndDownload(path, callback);
}

FxEffect::FxEffect()
    : _tiltRotation(aboutX(kTiltRadians)), _batchRenderer(std::make_unique<BatchRenderer>()) {
    // Writes the quaternion directly, past the setters, so the transform has to be marked dirty by
    // hand.
    _rotationQuat = _tiltRotation;
    markTransformDirty();
}

FxEffect::~FxEffect() {
    // Layers hung on a model's bones draw through this node's buffers: they leave with it.
    for (const RefPtr<EmptyLayer>& layer : _attachedLayers)
        layer->removeFromParentAndCleanup(true);
    _attachedLayers.clear();
    // Not left to Node's destructor: that runs after this class's members are gone, while the
    // layers reach the batch renderer through this node.
    removeAllChildrenWithCleanup(true);
    _root = nullptr;
    _batchRenderer->clear();
}

bool FxEffect::initWithArchetype(const EffectArchetype* archetype) {
    if (_archetype != nullptr) {
        log("effect %s: !_archetype (an archetype is bound already)", _path.c_str());
        return false;
    }
    if (archetype == nullptr)
        return false;
    _archetype = archetype;
    _batchRenderer->clear();
    EmptyLayer* root = EmptyLayer::createFromArchetype(*archetype, this);
    if (root != nullptr) {
        // Kept only once it is a child: the pointer does not retain it.
        if (!tryAddChild(root)) {
            _batchRenderer->clear();
            return false;
        }
        _root = root;
        // Only now are all layers made, so the pass meets every buffer their setup asked for.
        // `onTreeReady` comes after it because layers may count on prepared buffers there.
        _batchRenderer->forEach([](BatchBufferInterface* buffer) { buffer->prepare(); });
        _root->onTreeReady();
    }
    return true;
}

int FxEffect::getMaxKeyFrame() const {
    return _archetype != nullptr ? _archetype->maxKeyFrame : 0;
}

void FxEffect::setMaskScaleOffsetFirst(bool first) {
    TexCoordTransform::setMaskScaleOffsetFirst(first);
}

bool FxEffect::isMaskScaleOffsetFirst() {
    return TexCoordTransform::isMaskScaleOffsetFirst();
}

void FxEffect::setParticleSpaceNode(Node* node) {
    _particleSpaceNode.reset(node);
}

Node* FxEffect::getParticleSpaceNode() {
    return _particleSpaceNode.get();
}

void FxEffect::onChildDetached(Node* child) {
    Node::onChildDetached(child);
    // `_root` does not retain the layer, so it must be cleared on leaving or it would dangle;
    // `update` and `attachToModel` test it for null.
    if (child != nullptr && child == _root)
        _root = nullptr;
}

void FxEffect::listHolds(std::vector<const Ref*>& holds) const {
    Node::listHolds(holds);
    for (const RefPtr<EmptyLayer>& layer : _attachedLayers)
        holds.push_back(layer.get());
}

void FxEffect::attachToModel(Sprite3D* model) {
    // While layers hang on a model a further call does nothing. If the first call hung none, a
    // later one may still move the effect to another model.
    if (model == nullptr || !_attachedLayers.empty())
        return;
    // The model would hold the effect as a child and its layers on its bones.
    if (holdWouldCloseLoop(model, this)) {
        log("FxEffect::attachToModel: the model is the effect or holds it, a cycle");
        return;
    }
    if (_root != nullptr)
        attachHangLayers(_root, model);
    // The layers hang on the model's bones now, held beyond the effect's tree.
    if (!_attachedLayers.empty())
        noteHoldBeyondTree();
    if (getParent() == model)
        return;
    // Kept alive while it changes parents.
    RefPtr<FxEffect> self(this);
    // No cleanup, as this is only a move: `onExit` drops the scheduled update and `onEnter`
    // schedules it again for a playing effect.
    if (getParent() != nullptr)
        removeFromParentAndCleanup(false);
    model->addChild(this, 2);
}

void FxEffect::attachHangLayers(EmptyLayer* layer, Sprite3D* model) {
    // Removing a child here does not disturb the loop: the layer leaves the node children but
    // stays in `_childLayers`, which also keeps it driven on the bone.
    for (const RefPtr<EmptyLayer>& child : layer->getChildLayers()) {
        const LayerArchetype* archetype = child->getArchetype();
        if (archetype == nullptr || !archetype->hangToTemple)
            continue;
        // A layer whose bone the model lacks stays where it was in the effect's tree.
        AttachNode* bone = model->getAttachNode(archetype->hangBoneName);
        if (bone == nullptr)
            continue;
        _attachedLayers.push_back(child);
        child->removeFromParentAndCleanup(true);
        bone->addChild(child.get());
        // Turns the bone node itself, and so everything hung on it. The angle is set, not added,
        // so several layers on one bone do not turn it further.
        bone->setRotation3D(Vec3(90.0f, 0.0001f, 0.0001f));
    }
    // Goes below the layers just hung as well, so a request for a bone is found at any depth.
    for (const RefPtr<EmptyLayer>& child : layer->getChildLayers())
        attachHangLayers(child.get(), model);
}

void FxEffect::removeFromModel() {
    for (const RefPtr<EmptyLayer>& layer : _attachedLayers)
        layer->removeFromParentAndCleanup(true);
    _attachedLayers.clear();
    // Last: the parent may hold the only reference.
    removeFromParent();
}

void FxEffect::setRotation3D(const Vec3& rotation) {
    Node::setRotation3D(rotation);
    // With a nonzero x the quaternion becomes a turn about X alone, added to the basic tilt: 10
    // degrees give 0.1745 + 0.611 = 0.7855 radians. With x = 0 the stored tilt stays as it was.
    if (rotation.x != 0.0f) {
        _tiltAngle = rotation.x * 3.1415927f / 180.0f + kTiltRadians;
        _tiltRotation = aboutX(_tiltAngle);
        _rotationQuat = _tiltRotation;
        markTransformDirty();
    }
}

// A screen-plane angle becomes a turn about the effect's tilted up axis.
void FxEffect::setRotation(float rotation) {
    // The stored angle is the negated one, hence the sign in the comparison.
    if (-rotation == _rotationZ_X)
        return;
    _rotationZ_X = _rotationZ_Y = -rotation;
    markTransformDirty();
    const float radians = rotation * 0.017453292f;
    const float s = std::sin(radians), c = std::cos(radians);
    const float z = c * 1.2805455f;
    const float length = std::sqrt(s * s + c * c + z * z);
    const float yaw = std::acos(s / length);
    // `acos` gives only 0 to pi, so the sign of the cosine tells the two half turns apart. A
    // rotation of 0 gives 1.5708 - 1.5708 = 0, one of 45 about 1.019 - 1.571 = -0.552, and one of
    // 180 gives -1.5708 - 1.5708 = -pi.
    const float sign = c > 0.0f ? 1.0f : c < 0.0f ? -1.0f : 0.0f;
    // The turn about Y is applied first and the tilt after it, so the effect spins about its own
    // leaning axis.
    _rotationQuat = product(_tiltRotation, Quaternion(Vec3(0.0f, 1.0f, 0.0f), sign * yaw - 1.5707964f));
}

void FxEffect::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    Node::visit(renderer, parentTransform, parentFlags);
    // What the layers queued is drawn only while playing and shown; otherwise it is dropped,
    // so nothing piles up in the buffers.
    const float alpha = static_cast<float>(_displayedOpacity) * 0.003921569f;
    // Alpha is opacity / 255: opacity 2 gives 0.0078 and is dropped, 3 gives 0.0118 and is drawn.
    if (!_playing || !_visible || alpha <= 0.01f) {
        _batchRenderer->reset();
        return;
    }
    // The colour is premultiplied: full red at opacity 128 becomes 0.502 in both red and alpha.
    const Vec4 color(static_cast<float>(_displayedColor.r) / 255.0f * alpha,
                     static_cast<float>(_displayedColor.g) / 255.0f * alpha,
                     static_cast<float>(_displayedColor.b) / 255.0f * alpha, alpha);
    _batchRenderer->draw(renderer, _modelViewTransform, color);
}

} // namespace fx
} // namespace gx
