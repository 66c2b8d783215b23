/*
 * On each visit, moves itself to the target's position and then draws its subtree, by default with
 * the renderer's force-2D queue switched on. The point goes through world space into the space
 * node's coordinates; without a space node the world point is used as it is.
 */
#include "game/skin/HudAnchorNode.h"

#include "base/RefPtr.h"
#include "renderer/Renderer.h"

HudAnchorNode* HudAnchorNode::create() {
    return gx::createAutoreleased<HudAnchorNode>();
}

void HudAnchorNode::setTargetNode(gx::Node* node) {
    _targetNode.reset(node);
}

void HudAnchorNode::setSpaceNode(gx::Node* node) {
    _spaceNode.reset(node);
}

void HudAnchorNode::visit(gx::Renderer* renderer, const gx::Mat4& parentTransform,
                          std::uint32_t parentFlags) {
    if (_follow) {
        if (gx::Node* target = _targetNode.get()) {
            // The target's position lies in its parent's space; a parentless target's
            // position is already a world point.
            gx::Vec2 point = target->getPosition();
            if (gx::Node* parent = target->getParent())
                point = parent->convertToWorldSpace(point);
            if (gx::Node* space = _spaceNode.get())
                point = space->convertToNodeSpace(point);
            // Set before the base visit, so the subtree is drawn at this frame's position.
            setPosition(point);
        }
    }
    if (_force2D) {
        gx::Renderer::setForce2DQueue(true);
        gx::Node::visit(renderer, parentTransform, parentFlags);
        // The switch is static, so it must not stay on for nodes visited later.
        gx::Renderer::setForce2DQueue(false);
    } else {
        gx::Node::visit(renderer, parentTransform, parentFlags);
    }
}
