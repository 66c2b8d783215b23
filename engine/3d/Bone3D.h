#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/BindingAnnotations.h"
#include "base/Ref.h"
#include "base/TrackedRef.h"
#include "base/Vector.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"

namespace gx {

class Skeleton3D;

// One bone of a skeleton: its bind data from the model file, a local pose blended from
// the samples that running animations deposit each frame, and a world matrix computed
// lazily down the bone tree. Every write of the pose (a sample, a world matrix, the rest
// pose, a dirty mark) counts as a new pose of the skeleton, which the skins' palettes follow.
class Bone3D : public Ref {
public:
    // One animation's sample for this frame; tag identifies the animation.
    struct BoneBlendState {
        Vec3 localTranslate;
        Quaternion localRot;
        Vec3 localScale{1.0f, 1.0f, 1.0f};
        float weight = 1.0f;
        void* tag = nullptr;
    };

    // Autoreleased.
    static Bone3D* create(const std::string& name);

    explicit Bone3D(const std::string& name) : _name(name) {}
    ~Bone3D() override = default;

    const std::string& getName() const { return _name; }
    const Mat4& getInverseBindPose() const { return _invBindPose; }
    void setInverseBindPose(const Mat4& pose) { _invBindPose = pose; }
    const Mat4& getOriPose() const { return _oriPose; }
    void setOriPose(const Mat4& pose) { _oriPose = pose; }

    // Null for a root, and once the parent is gone.
    Bone3D* getParentBone() const { return _parent.peek(); }
    // Not retained. False, changing nothing, when the parent is this bone or below it: the
    // world matrix would be read from itself.
    bool setParent(Bone3D* parent);
    // Retained; a bone already among the children is not added twice. False, changing
    // nothing, for this bone or one above it in the children: dirty marks would go round.
    bool addChildBone(GX_NOT_NULL Bone3D* bone);

    // Recomputed from the parent's and the blended local matrix when marked dirty. Inline:
    // a skin's palette reads every bone every frame.
    const Mat4& getWorldMat() { return _worldDirty ? updateWorldMat() : _world; }
    // For animations that write world matrices themselves: clears the dirty flag.
    void setWorldMat(const Mat4& mat) {
        storeWorldMat(mat);
        notePoseChange();
    }
    const Mat4& getLocalMat() const { return _local; }
    // Records one animation's sample; a sample of the same tag replaces the earlier one.
    // Null values keep the state's (or the default) value. Marks this bone and its
    // descendants dirty, so that the sample shows in the next world matrices read.
    void setAnimationValue(const float* trans, const float* rot, const float* scale, void* tag = nullptr,
                           float weight = 1.0f);
    // For callers that give many bones their samples: hints the memory setAnimationValue
    // touches, the bone a few bones ahead, then its states (which reads the bone).
    void prefetchBone() const { __builtin_prefetch(&_blendStates); }
    void prefetchBlendStates() const {
        if (!_blendStates.empty())
            __builtin_prefetch(_blendStates.data(), 1);
    }
    // This bone and all its descendants.
    void markWorldDirty(bool dirty = true);
    // getWorldMat on this bone, then on every descendant, depth first.
    void refreshWorldMatrices();
    // Local matrix = rest pose on this bone and all its descendants, marked dirty.
    void restoreRestPose();

    // The skeleton whose pose this bone is part of; null for a loose bone, or once that
    // skeleton has let go of it.
    Skeleton3D* getSkeleton() const { return _skeleton; }

protected:
    // The children.
    void listHolds(std::vector<const Ref*>& holds) const override;

    friend class Skeleton3D;

    const Mat4& updateWorldMat();
    // From the blend states, which it then empties; nothing without states.
    void blendLocalMatrix();
    // Tells the skeleton; reading the pose (the lazy recompute included) never does.
    void notePoseChange();
    // Without telling the skeleton, which counts a whole pose it sets as one write.
    void storeWorldMat(const Mat4& mat) {
        _world = mat;
        _worldDirty = false;
    }
    void markTreeDirty(bool dirty);
    void restoreTreeRestPose();
    // Calls visit on this bone and each bone below it, once each (Bone3D.cpp).
    template <class Visit> void walkTree(Visit visit);

    std::string _name;
    Mat4 _invBindPose;
    Mat4 _oriPose;
    // Not retained: a script may hang a bone under another model's bone, which goes first.
    TrackedRef<Bone3D> _parent;
    Skeleton3D* _skeleton = nullptr; // not retained; the skeleton clears it as it lets go
    Vector<Bone3D*> _children;
    bool _worldDirty = true;
    // The last walkTree that reached this bone.
    std::uint64_t _treeWalk = 0;
    // Some bone took this one as its parent; never cleared.
    bool _tookAsParent = false;
    Mat4 _world;
    Mat4 _local;
    std::vector<BoneBlendState> _blendStates;
};

} // namespace gx
