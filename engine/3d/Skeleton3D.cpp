/*
 * Builds a skeleton's bones from node records and keeps them in a flat list beside their roots.
 * Recursion lists children before their parent, and that order fixes the indices used by
 * getBoneIndex and setWorldMats. Two counters tell outside holders when the list or the pose has
 * changed.
 */
#include "3d/Skeleton3D.h"

#include <algorithm>

#include "3d/Bone3D.h"
#include "3d/NodeData.h"
#include "base/Log.h"

namespace gx {

Skeleton3D* Skeleton3D::create(const std::vector<std::unique_ptr<NodeData>>& skeletonData) {
    auto* skeleton = new Skeleton3D();
    for (const auto& nodeData : skeletonData) {
        // A record whose reading failed is left as null by the model reader.
        if (!nodeData)
            continue;
        Bone3D* root = skeleton->buildBone(*nodeData);
        // Done once the whole tree under the root exists, so that its descendants are there too.
        root->restoreRestPose();
        skeleton->_rootBones.pushBack(root);
    }
    skeleton->autorelease();
    return skeleton;
}

Skeleton3D::~Skeleton3D() {
    removeAllBones();
}

Bone3D* Skeleton3D::getBoneByName(const std::string& id) const {
    for (Bone3D* bone : _bones) {
        if (bone->getName() == id)
            return bone;
    }
    return nullptr;
}

int Skeleton3D::getBoneIndex(Bone3D* bone) const {
    return static_cast<int>(_bones.getIndex(bone));
}

Bone3D* Skeleton3D::getRootBone(int index) const {
    if (index < 0 || index >= _rootBones.size())
        return nullptr;
    return _rootBones.at(index);
}

// Joins the flat list only, not the roots, so updateBoneMatrix gets to the bone only if it hangs
// under a root.
void Skeleton3D::addBone(Bone3D* bone) {
    if (bone == nullptr) {
        log("Skeleton3D::addBone: the bone is null");
        return;
    }
    bone->_skeleton = this;
    _bones.pushBack(bone);
    ++_boneListSerial;
    notePoseChange();
}

void Skeleton3D::removeAllBones() {
    // An attach node may keep a bone tree past its skeleton.
    for (Bone3D* bone : _bones)
        if (bone->_skeleton == this)
            bone->_skeleton = nullptr;
    _bones.clear();
    _rootBones.clear();
    ++_boneListSerial;
    notePoseChange();
}

void Skeleton3D::updateBoneMatrix() {
    for (Bone3D* root : _rootBones) {
        root->markWorldDirty(true);
        root->refreshWorldMatrices();
    }
}

void Skeleton3D::setWorldMats(const Mat4* mats, int count) {
    // Extra matrices are ignored, and bones beyond count keep their matrices.
    const int bones = std::min(count, static_cast<int>(_bones.size()));
    for (int i = 0; i < bones; ++i)
        _bones.at(i)->storeWorldMat(mats[i]);
    notePoseChange();
}

Bone3D* Skeleton3D::buildBone(const NodeData& nodeData) {
    Bone3D* bone = Bone3D::create(nodeData.id);
    bone->_skeleton = this;
    for (const auto& child : nodeData.children) {
        if (!child)
            continue;
        Bone3D* childBone = buildBone(*child);
        bone->addChildBone(childBone);
        childBone->setParent(bone);
    }
    // Added after its children: a root A with children B and C gives B, C, A, so A has index 2.
    _bones.pushBack(bone);
    bone->setOriPose(nodeData.transform);
    return bone;
}

} // namespace gx
