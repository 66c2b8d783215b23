/*
 * Gives a model sprite pick volumes and answers point tests against them. init builds either one
 * volume per matched bone or a single one from the merged mesh bounds, and setPickBox swaps them
 * all for one box. Each visit passes the current matrices on to the volumes, so a hit test answers
 * for the pose and place of the last visit.
 */
#include "game/skin/PickableModelSprite.h"

#include <algorithm>

#include "3d/Bone3D.h"
#include "3d/Mesh.h"
#include "3d/Skeleton3D.h"
#include "base/Log.h"
#include "game/skin/ModelSpriteCache.h"
#include "game/skin/ModelTouchDispatcher.h"
#include "game/skin/PickVolume.h"

namespace {

constexpr float kPickBoxTurn = 1.5707964f;

} // namespace

PickableModelSprite* PickableModelSprite::create() {
    auto* sprite = new PickableModelSprite();
    if (!sprite->init()) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

PickableModelSprite::PickableModelSprite() = default;

PickableModelSprite::~PickableModelSprite() {
    // Registration ends here, while the object is still whole: members and base classes are
    // destroyed after this body.
    ModelTouchDispatcher::getInstance()->setTouchEnabled(this, false);
}

void PickableModelSprite::setTouchEnabled(bool enabled) {
    ModelTouchDispatcher::getInstance()->setTouchEnabled(this, enabled);
}

bool PickableModelSprite::init() {
    if (!ShadowCastingSprite::init())
        return false;
    // Volumes of an earlier model go first, so the early returns below cannot leave old ones
    // behind.
    _boneVolumes.clear();
    _wholeVolume.reset();
    // A rigid model (no bones) follows nothing: it is picked only through setPickBox.
    gx::Skeleton3D* skeleton = getSkeleton();
    if (skeleton == nullptr || skeleton->getBoneCount() == 0)
        return true;
    if (_pickBoxes && !_pickBoxes->names.empty()) {
        const SkinPickBoxes& picks = *_pickBoxes;
        for (size_t i = 0; i < picks.names.size(); ++i) {
            gx::Bone3D* bone = skeleton->getBoneByName(picks.names[i]);
            if (bone == nullptr) {
                // A box that follows no bone would sit at the model's origin.
                gx::log("PickableModelSprite: %s: pick box \"%s\" names no bone; skipped", _modelPath.c_str(),
                        picks.names[i].c_str());
                continue;
            }
            auto volume = std::make_shared<PickVolume>(picks.boxes[i], picks.matrices[i]);
            // A second box for a bone replaces the first.
            auto same = std::find_if(_boneVolumes.begin(), _boneVolumes.end(),
                                     [bone](const auto& entry) { return entry.first == bone; });
            if (same != _boneVolumes.end())
                same->second = std::move(volume);
            else
                _boneVolumes.emplace_back(gx::RefPtr<gx::Bone3D>(bone), std::move(volume));
        }
        // This returns even when no name matched a bone. The whole-model volume is no fallback for
        // that case: the sprite then has no volume and hit tests return false.
        return true;
    }
    gx::AABB whole;
    for (gx::Mesh* mesh : _meshes)
        whole.merge(mesh->getAABB());
    // The identity box matrix leaves the merged bounds as the meshes report them, without the
    // quarter turn setPickBox adds.
    _wholeVolume = std::make_shared<PickVolume>(whole, gx::Mat4::IDENTITY);
    return true;
}

void PickableModelSprite::visit(gx::Renderer* renderer, const gx::Mat4& parentTransform,
                                std::uint32_t parentFlags) {
    ShadowCastingSprite::visit(renderer, parentTransform, parentFlags);
    // This follows the base visit, so the volumes take the model-view matrix as that visit leaves
    // it. Copied earlier, it would be the previous one.
    for (auto& entry : _boneVolumes) {
        entry.second->setNodeMatrix(_modelViewTransform);
        entry.second->setBoneMatrix(entry.first->getWorldMat());
    }
    if (_wholeVolume)
        _wholeVolume->setNodeMatrix(_modelViewTransform);
}

void PickableModelSprite::clearModel() {
    ShadowCastingSprite::clearModel();
    _boneVolumes.clear();
    _wholeVolume.reset();
}

bool PickableModelSprite::hitTest(const gx::Vec2& point) {
    float depth = 0.0f;
    // At most one of the two kinds of volume exists, as init and setPickBox fill one and clear the
    // other. The order of these tests therefore hides no bone volume.
    if (_wholeVolume)
        return _wholeVolume->hitTest(point, depth);
    for (auto& entry : _boneVolumes)
        if (entry.second->hitTest(point, depth))
            return true;
    return false;
}

bool PickableModelSprite::hitTestDepth(const gx::Vec2& point, float& depth) {
    if (_wholeVolume)
        return _wholeVolume->hitTest(point, depth);
    bool hit = false;
    float deepest = 0.0f;
    for (auto& entry : _boneVolumes) {
        float at = 0.0f;
        if (entry.second->hitTest(point, at)) {
            // The first hit is taken as it is, since comparing it with the initial 0 would lose
            // negative depths: hits at -5 and -3 give -3, not 0.
            deepest = hit ? std::max(deepest, at) : at;
            hit = true;
        }
    }
    // The caller's depth is written only on a hit; a miss leaves it as it was.
    if (hit)
        depth = deepest;
    return hit;
}

void PickableModelSprite::setPickBox(const gx::Vec3& min, const gx::Vec3& max) {
    // Bone volumes must go, or later visits would keep updating volumes that hitTest no longer
    // reaches.
    _boneVolumes.clear();
    gx::Mat4 turn;
    gx::Mat4::createRotationX(kPickBoxTurn, &turn);
    _wholeVolume = std::make_shared<PickVolume>(gx::AABB(min, max), turn);
}

void PickableModelSprite::setPickBoxesVisible(bool /*visible*/) {}
