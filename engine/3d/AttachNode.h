#pragma once

#include <cstdint>

#include "2d/Node.h"

namespace gx {

class Bone3D;

// A node placed on a bone of a 3D sprite: its own transform applies in the bone's frame,
// so children (weapons, effects, models) follow the bone as it moves.
class AttachNode : public Node {
public:
    // Autoreleased; the bone is not retained (its skeleton outlives the sprite's children).
    static AttachNode* create(Bone3D* attachBone);

    AttachNode();
    ~AttachNode() override = default;

    // Always re-walks the transforms: the bone may have moved without the node knowing.
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    // The bone's world matrix times the node's own transform.
    const Mat4& getNodeToParentTransform() const override;
    Mat4 getNodeToWorldTransform() const override;
    Mat4 getWorldToNodeTransform() const override;

protected:
    Bone3D* _attachBone = nullptr;
    mutable Mat4 _transformToParent;
};

} // namespace gx
