#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "3d/Bone3D.h"
#include "base/BindingAnnotations.h"
#include "base/Ref.h"
#include "base/Vector.h"

namespace gx {

struct NodeData;

// The bones of one 3D sprite. The bone list is in post-order (every bone after its
// descendants, each root after its tree); the roots are listed apart.
class Skeleton3D : public Ref {
public:
    // Autoreleased; one bone tree per skeleton node record, each in its rest pose.
    static Skeleton3D* create(const std::vector<std::unique_ptr<NodeData>>& skeletonData);

    Skeleton3D() = default;
    ~Skeleton3D() override;

    ssize_t getBoneCount() const { return _bones.size(); }
    // Null outside 0 .. count - 1.
    Bone3D* getBoneByIndex(int index) const {
        return index < 0 || index >= _bones.size() ? nullptr : _bones.at(index);
    }
    // The first bone of that name in bone-list order; null when none.
    Bone3D* getBoneByName(const std::string& id) const;
    // -1 when the bone is not in the list.
    int getBoneIndex(Bone3D* bone) const;

    ssize_t getRootCount() const { return _rootBones.size(); }
    // Null outside the root list.
    Bone3D* getRootBone(int index) const;

    // Retained; the bone's pose writes count for this skeleton from then on.
    void addBone(GX_NOT_NULL Bone3D* bone);
    void removeAllBones();
    // Changes whenever the bone list does: who keeps bones found in the list keeps this
    // beside them, and may use them while the skeleton lives and the count is the same.
    std::uint64_t getBoneListSerial() const { return _boneListSerial; }

    // Blends every bone's samples into its local matrix and recomputes every world
    // matrix once.
    GX_SCRIPT_SAFE("computes the bones' matrices again from the bones it has") void updateBoneMatrix();

    // Sets the world matrices of the first count bones, one per bone in order, as one pose
    // write: a clip playing baked frames poses every bone each frame.
    void setWorldMats(const Mat4* mats, int count);

    // Counts the writes of its bones' poses: a skin rebuilds its palette when the count
    // differs from the one it was built at, so a pose that did not change costs nothing and
    // whatever poses the bones reaches the picture.
    std::uint64_t getPoseSerial() const { return _poseSerial; }
    void notePoseChange() { ++_poseSerial; }

protected:
    Bone3D* buildBone(const NodeData& nodeData);

    Vector<Bone3D*> _bones;
    Vector<Bone3D*> _rootBones;
    std::uint64_t _poseSerial = 0;
    std::uint64_t _boneListSerial = 0;
};

} // namespace gx
