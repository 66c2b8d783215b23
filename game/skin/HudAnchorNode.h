#pragma once

#include "2d/Node.h"

// Stands over another node (its position expressed in a space node's coordinates) and
// keeps the 2D drawing of its subtree in the 2D render group, so labels hung under it
// stay flat over a 3D scene. Both nodes are held weakly.
class HudAnchorNode : public gx::Node {
public:
    static HudAnchorNode* create();

    void setTargetNode(gx::Node* node);
    void setSpaceNode(gx::Node* node);
    void setForce2D(bool force) { _force2D = force; }
    void setFollowEnabled(bool follow) { _follow = follow; }

    void visit(gx::Renderer* renderer, const gx::Mat4& parentTransform, std::uint32_t parentFlags) override;
    using gx::Node::visit;

private:
    // Kept as the tracked objects with their ids, never dereferenced before the tracker finds
    // them alive.
    gx::Ref* _spaceNode = nullptr;
    gx::Ref* _targetNode = nullptr;
    unsigned int _spaceNodeID = 0;
    unsigned int _targetNodeID = 0;
    bool _force2D = true;
    bool _follow = true;
};
