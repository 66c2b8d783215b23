#pragma once

#include "2d/Node.h"
#include "base/BindingAnnotations.h"
#include "base/TrackedRef.h"

// Stands over another node (its position expressed in a space node's coordinates) and
// keeps the 2D drawing of its subtree in the 2D render group, so labels hung under it
// stay flat over a 3D scene. Both nodes are held weakly.
class HudAnchorNode : public gx::Node {
public:
    static HudAnchorNode* create();

    GX_SCRIPT_SAFE("the node the anchor follows, kept as a checked reference")
    void setTargetNode(gx::Node* node);
    void setSpaceNode(gx::Node* node);
    void setForce2D(bool force) { _force2D = force; }
    void setFollowEnabled(bool follow) { _follow = follow; }

    void visit(gx::Renderer* renderer, const gx::Mat4& parentTransform, std::uint32_t parentFlags) override;
    using gx::Node::visit;

private:
    gx::TrackedRef<gx::Node> _spaceNode;
    gx::TrackedRef<gx::Node> _targetNode;
    bool _force2D = true;
    bool _follow = true;
};
