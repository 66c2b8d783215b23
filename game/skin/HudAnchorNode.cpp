#include "game/skin/HudAnchorNode.h"

#include "base/RefPtr.h"
#include "base/RefTracker.h"
#include "renderer/Renderer.h"

HudAnchorNode* HudAnchorNode::create() {
    return gx::createAutoreleased<HudAnchorNode>();
}

// Tracking is idempotent, and a new node may reuse a dead one's address, so every set
// registers the node again.
void HudAnchorNode::setTargetNode(gx::Node* node) {
    gx::RefTracker::track(node);
    _targetNode = node;
    _targetNodeID = node != nullptr ? node->_ID : 0;
}

void HudAnchorNode::setSpaceNode(gx::Node* node) {
    gx::RefTracker::track(node);
    _spaceNode = node;
    _spaceNodeID = node != nullptr ? node->_ID : 0;
}

void HudAnchorNode::visit(gx::Renderer* renderer, const gx::Mat4& parentTransform,
                          std::uint32_t parentFlags) {
    if (_follow) {
        _targetNode = gx::RefTracker::find(_targetNode, _targetNodeID);
        _spaceNode = gx::RefTracker::find(_spaceNode, _spaceNodeID);
        if (auto* target = static_cast<gx::Node*>(_targetNode)) {
            // The target's position lies in its parent's space; a parentless target's
            // position is already a world point.
            gx::Vec2 point = target->getPosition();
            if (gx::Node* parent = target->getParent())
                point = parent->convertToWorldSpace(point);
            if (auto* space = static_cast<gx::Node*>(_spaceNode))
                point = space->convertToNodeSpace(point);
            setPosition(point);
        }
    }
    if (_force2D) {
        gx::Renderer::setForce2DQueue(true);
        gx::Node::visit(renderer, parentTransform, parentFlags);
        gx::Renderer::setForce2DQueue(false);
    } else {
        gx::Node::visit(renderer, parentTransform, parentFlags);
    }
}
