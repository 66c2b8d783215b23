/*
 * Pairs bones with their inverse bind poses and packs both into the matrix palette. create fills
 * the two lists in matching order, and later lookups pair them by index. getMatrixPalette rebuilds
 * the rows when they are marked dirty or the skeleton's pose serial has moved on since the last
 * build.
 */
#include "3d/MeshSkin.h"

#include "base/Log.h"

namespace gx {

MeshSkin* MeshSkin::create(Skeleton3D* skeleton, const std::vector<std::string>& boneNames,
                           const std::vector<Mat4>& invBindPoses) {
    if (!skeleton) {
        log("MeshSkin: no skeleton");
        return nullptr;
    }
    auto* skin = new MeshSkin();
    skin->_skeleton.reset(skeleton);
    for (const std::string& name : boneNames) {
        if (Bone3D* bone = skeleton->getBoneByName(name))
            skin->_skinBones.pushBack(bone);
    }
    // The palette reads pose i for every bone found.
    if (invBindPoses.size() < static_cast<size_t>(skin->_skinBones.size())) {
        log("MeshSkin: %zu inverse bind poses for %zd bones", invBindPoses.size(), skin->_skinBones.size());
        delete skin;
        return nullptr;
    }
    skin->_invBindPoses = invBindPoses;
    skin->autorelease();
    return skin;
}

MeshSkin::~MeshSkin() = default;

Bone3D* MeshSkin::getBoneByIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(_skinBones.size()))
        return nullptr;
    return _skinBones.at(static_cast<ssize_t>(index));
}

const Mat4& MeshSkin::getInvBindPose(const Bone3D* bone) const {
    for (ssize_t i = 0; i < _skinBones.size(); ++i) {
        if (_skinBones.at(i) == bone)
            return _invBindPoses[static_cast<size_t>(i)];
    }
    return Mat4::IDENTITY;
}

Vec4* MeshSkin::getMatrixPalette() {
    // The bone list is fixed once create returns, so the buffer is sized once and keeps its
    // address across rebuilds.
    if (_matrixPalette.empty())
        _matrixPalette.assign(static_cast<size_t>(getMatrixPaletteSize()), Vec4(0.0f, 0.0f, 0.0f, 0.0f));
    if (!isPaletteDirty())
        return _matrixPalette.data();
    Mat4 t;
    Vec4* rows = _matrixPalette.data();
    const Mat4* inverse = _invBindPoses.data();
    for (Bone3D* bone : _skinBones) {
        Mat4::multiply(bone->getWorldMat(), *inverse++, &t);
        // Mat4 is column-major, so elements 0, 4, 8 and 12 form the first row, with the x
        // translation last. Bone 2 starts at row 6.
        rows[0] = Vec4(t.m[0], t.m[4], t.m[8], t.m[12]);
        rows[1] = Vec4(t.m[1], t.m[5], t.m[9], t.m[13]);
        rows[2] = Vec4(t.m[2], t.m[6], t.m[10], t.m[14]);
        rows += 3;
    }
    _paletteDirty = false;
    _builtPoseSerial = _skeleton->getPoseSerial();
    return _matrixPalette.data();
}

} // namespace gx
