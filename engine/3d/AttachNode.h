#pragma once

#include <cstdint>

#include "2d/Node.h"
#include "3d/Bone3D.h"
#include "base/RefPtr.h"

namespace gx {

// A node placed on a bone of a 3D sprite: its own transform applies in the bone's frame,
// so children (weapons, effects, models) follow the bone as it moves.
class AttachNode : public Node {
public:
    // Autoreleased. The bone's tree is held, so a node kept past its sprite's skeleton (a
    // model reload, a script holding it after the sprite went) stays on the bone's last pose.
    static AttachNode* create(Bone3D* attachBone);

    AttachNode();
    ~AttachNode() override = default;

    // Always re-walks the transforms: the bone may have moved without the node knowing.
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    // The bone's world matrix times the node's own transform.
    const Mat4& getNodeToParentTransform() const override;
    using Node::getNodeToParentTransform;
    Mat4 getNodeToWorldTransform() const override;
    Mat4 getWorldToNodeTransform() const override;

protected:
    void setAttachBone(Bone3D* bone);

    // Held, with the root of its tree: parents hold their children and a bone reads its
    // parent's world matrix, so the whole chain up from the bone stays alive with it (the bone
    // itself too when a script hung it under another parent).
    RefPtr<Bone3D> _attachBone;
    RefPtr<Bone3D> _attachTree;
    mutable Mat4 _transformToParent;
};

} // namespace gx
