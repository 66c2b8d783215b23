#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "3d/Bone3D.h"
#include "3d/Skeleton3D.h"
#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Vector.h"
#include "math/Mat4.h"
#include "math/Vec4.h"

namespace gx {

// The bones that deform one skinned mesh, their inverse bind poses and the matrix
// palette the skinning programs read: three rows (the top of bone world × inverse bind
// pose) per bone.
class MeshSkin : public Ref {
public:
    // Autoreleased. Names the skeleton lacks are skipped, so later bones shift down; pose i
    // belongs to the i-th bone found. Null, with a log line, without a skeleton or with
    // fewer poses than bones found.
    static MeshSkin* create(Skeleton3D* skeleton, const std::vector<std::string>& boneNames,
                            const std::vector<Mat4>& invBindPoses);

    ~MeshSkin() override;

    ssize_t getBoneCount() const { return _skinBones.size(); }
    // Null outside 0 .. count - 1.
    Bone3D* getBoneByIndex(int index) const;
    Skeleton3D* getSkeleton() const { return _skeleton.get(); }
    // The identity for a bone that is not one of this skin's.
    const Mat4& getInvBindPose(const Bone3D* bone) const;

    // Recomputed only while dirty (and on first use), then clean until the next pose.
    Vec4* getMatrixPalette();
    // Rows, three per bone.
    ssize_t getMatrixPaletteSize() const { return static_cast<ssize_t>(_skinBones.size()) * 3; }
    // Marks the palette without a new pose: a mesh hands it to its program state only while
    // it is dirty, so a new program state needs it marked.
    void setPaletteDirty(bool dirty = true) { _paletteDirty = dirty; }
    // Marked, or the skeleton's pose written since the last build.
    bool isPaletteDirty() const { return _paletteDirty || _skeleton->getPoseSerial() != _builtPoseSerial; }

private:
    MeshSkin() = default;

    Vector<Bone3D*> _skinBones;
    std::vector<Mat4> _invBindPoses;
    RefPtr<Skeleton3D> _skeleton;
    std::vector<Vec4> _matrixPalette;
    bool _paletteDirty = true;
    std::uint64_t _builtPoseSerial = 0;
};

} // namespace gx
