/*
 * Forces the dirty flags when the parent is a SkinNode whose animation was updated, before the
 * base visit runs; under any other parent the flags pass through unchanged.
 */
#include "game/skin/SkinAttachNode.h"

#include "game/skin/SkinNode.h"

namespace gx {

SkinAttachNode* SkinAttachNode::create(Bone3D* bone) {
    auto* node = new SkinAttachNode();
    node->setAttachBone(bone);
    node->autorelease();
    return node;
}

void SkinAttachNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    auto* character = dynamic_cast<SkinNode*>(getParent());
    if (character && character->isAnimationUpdated())
        parentFlags = FLAGS_DIRTY_MASK;
    Node::visit(renderer, parentTransform, parentFlags);
}

} // namespace gx
