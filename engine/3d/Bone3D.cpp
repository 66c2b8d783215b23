#include "3d/Bone3D.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include "3d/Skeleton3D.h"
#include "base/Log.h"

namespace gx {

Bone3D* Bone3D::create(const std::string& name) {
    auto* bone = new Bone3D(name);
    bone->autorelease();
    return bone;
}

bool Bone3D::setParent(Bone3D* parent) {
    // A bone no bone ever took as its parent is above none but itself: the walk up, which costs
    // the depth of the chain, is kept for bones that are parents, so a chain made from the top
    // down costs a step a link.
    for (Bone3D* above = parent; above != nullptr; above = _tookAsParent ? above->_parent.get() : nullptr) {
        if (above == this) {
            log("Bone3D::setParent: bone \"%s\" cannot take \"%s\" as its parent: that is the bone itself "
                "or one below it",
                _name.c_str(), parent->_name.c_str());
            return false;
        }
    }
    _parent.reset(parent);
    if (parent != nullptr)
        parent->_tookAsParent = true;
    return true;
}

void Bone3D::listHolds(std::vector<const Ref*>& holds) const {
    Ref::listHolds(holds);
    holds.insert(holds.end(), _children.begin(), _children.end());
}

bool Bone3D::addChildBone(Bone3D* bone) {
    if (bone == nullptr) {
        log("Bone3D::addChildBone: the bone is null");
        return false;
    }
    if (holdWouldCloseLoop(this, bone)) {
        log("Bone3D::addChildBone: bone \"%s\" cannot take \"%s\" as a child: that is the bone itself or "
            "one above it",
            _name.c_str(), bone->_name.c_str());
        return false;
    }
    if (!_children.contains(bone))
        _children.pushBack(bone);
    return true;
}

const Mat4& Bone3D::updateWorldMat() {
    // The dirty bones from this one up to the first clean one or the root, then worked out from
    // the top down: a chain of parents of any length takes no stack.
    thread_local std::vector<Bone3D*> dirty;
    dirty.clear();
    for (Bone3D* bone = this; bone != nullptr && bone->_worldDirty; bone = bone->_parent.get())
        dirty.push_back(bone);
    for (auto bone = dirty.rbegin(); bone != dirty.rend(); ++bone) {
        (*bone)->blendLocalMatrix();
        if (const Bone3D* parent = (*bone)->_parent.get())
            Mat4::multiply(parent->_world, (*bone)->_local, &(*bone)->_world);
        else
            (*bone)->_world = (*bone)->_local;
        (*bone)->_worldDirty = false;
    }
    return _world;
}

namespace {

// The walks over bones, one count for every kind of walk: a mark left by one kind must never
// pass for the mark of another.
std::atomic<std::uint64_t> s_boneWalks{0};
thread_local std::vector<Bone3D*> t_pendingBones;

} // namespace

template <class Visit> void Bone3D::walkTree(Visit visit) {
    // Depth first in the children's order, without recursion, and each bone once: a bone may
    // be the child of two bones.
    const std::uint64_t mark = ++s_boneWalks;
    std::vector<Bone3D*>& pending = t_pendingBones;
    const std::size_t bottom = pending.size();
    pending.push_back(this);
    while (pending.size() > bottom) {
        Bone3D* bone = pending.back();
        pending.pop_back();
        if (bone->_treeWalk == mark)
            continue;
        bone->_treeWalk = mark;
        visit(bone);
        for (auto child = bone->_children.rbegin(); child != bone->_children.rend(); ++child)
            pending.push_back(*child);
    }
}

void Bone3D::setAnimationValue(const float* trans, const float* rot, const float* scale, void* tag,
                               float weight) {
    BoneBlendState* state = nullptr;
    for (BoneBlendState& existing : _blendStates) {
        if (existing.tag == tag) {
            state = &existing;
            break;
        }
    }
    if (state == nullptr) {
        _blendStates.emplace_back();
        state = &_blendStates.back();
        state->tag = tag;
    }
    if (trans)
        state->localTranslate = Vec3(trans[0], trans[1], trans[2]);
    if (rot)
        state->localRot = Quaternion(rot[0], rot[1], rot[2], rot[3]);
    if (scale)
        state->localScale = Vec3(scale[0], scale[1], scale[2]);
    state->weight = weight;
    // A dirty bone's descendants are dirty already (reading a bone's world matrix reads its
    // parents' first), so a skeleton sampled root first walks each subtree once, not per bone.
    if (!_worldDirty)
        markTreeDirty(true);
    notePoseChange();
}

void Bone3D::notePoseChange() {
    if (_skeleton)
        _skeleton->notePoseChange();
}

void Bone3D::markWorldDirty(bool dirty) {
    markTreeDirty(dirty);
    if (dirty)
        notePoseChange();
}

void Bone3D::markTreeDirty(bool dirty) {
    walkTree([dirty](Bone3D* bone) { bone->_worldDirty = dirty; });
}

void Bone3D::refreshWorldMatrices() {
    walkTree([](Bone3D* bone) { bone->getWorldMat(); });
}

void Bone3D::restoreRestPose() {
    restoreTreeRestPose();
    notePoseChange();
}

void Bone3D::restoreTreeRestPose() {
    walkTree([](Bone3D* bone) {
        bone->_local = bone->_oriPose;
        bone->_worldDirty = true;
    });
}

void Bone3D::blendLocalMatrix() {
    if (_blendStates.empty())
        return;

    Vec3 translation(0.0f, 0.0f, 0.0f);
    Vec3 scale(0.0f, 0.0f, 0.0f);
    Quaternion rotation;
    float total = 0.0f;
    for (const BoneBlendState& state : _blendStates)
        total += state.weight;

    if (total != 0.0f) {
        if (_blendStates.size() == 1) {
            translation = _blendStates[0].localTranslate;
            rotation = _blendStates[0].localRot;
            scale = _blendStates[0].localScale;
        } else {
            // The sum starts from nothing, not from the identity, which would pull every
            // blend towards the rest orientation.
            rotation = Quaternion(0.0f, 0.0f, 0.0f, 0.0f);
            const Quaternion& first = _blendStates[0].localRot;
            for (const BoneBlendState& state : _blendStates) {
                const float w = state.weight / total;
                translation.x += state.localTranslate.x * w;
                translation.y += state.localTranslate.y * w;
                translation.z += state.localTranslate.z * w;
                scale.x += state.localScale.x * w;
                scale.y += state.localScale.y * w;
                scale.z += state.localScale.z * w;
                // q and -q are the same rotation: a sample on the other hemisphere from the
                // first one is added negated, or the two would cancel out.
                const Quaternion& q = state.localRot;
                const float side = first.x * q.x + first.y * q.y + first.z * q.z + first.w * q.w;
                const float rotationWeight = side < 0.0f ? -w : w;
                rotation.x += q.x * rotationWeight;
                rotation.y += q.y * rotationWeight;
                rotation.z += q.z * rotationWeight;
                rotation.w += q.w * rotationWeight;
            }
            const float length = std::sqrt(rotation.x * rotation.x + rotation.y * rotation.y +
                                           rotation.z * rotation.z + rotation.w * rotation.w);
            if (length > 0.0f) {
                rotation.x /= length;
                rotation.y /= length;
                rotation.z /= length;
                rotation.w /= length;
            }
        }
    }

    Mat4::createTranslation(translation, &_local);
    _local.rotate(rotation);
    _local.scale(scale);
    _blendStates.clear();
}

} // namespace gx
