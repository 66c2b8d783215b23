#include "3d/AttachNode.h"

#include "3d/Bone3D.h"

namespace gx {

AttachNode* AttachNode::create(Bone3D* attachBone) {
    auto* node = new AttachNode();
    node->setAttachBone(attachBone);
    node->autorelease();
    return node;
}

void AttachNode::setAttachBone(Bone3D* bone) {
    Bone3D* root = bone;
    while (root && root->getParentBone())
        root = root->getParentBone();
    _attachTree.reset(root);
    _attachBone.reset(bone);
}

AttachNode::AttachNode() {
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

void AttachNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t /*parentFlags*/) {
    Node::visit(renderer, parentTransform, FLAGS_DIRTY_MASK);
}

const Mat4& AttachNode::getNodeToParentTransform() const {
    const Mat4& own = Node::getNodeToParentTransform();
    if (_attachBone)
        Mat4::multiply(_attachBone->getWorldMat(), own, &_transformToParent);
    else
        _transformToParent = own;
    return _transformToParent;
}

Mat4 AttachNode::getNodeToWorldTransform() const {
    return Node::getNodeToWorldTransform();
}

// The exact inverse of the node-to-world transform, as for every other node, so that
// points converted into the node and back land where they started.
Mat4 AttachNode::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().getInversed();
}

} // namespace gx
