// The transform node's extra matrix acts on its children inside the node's own space.
#include <cmath>

#include <gtest/gtest.h>

#include "base/RefPtr.h"
#include "game/skin/TransformNode.h"
#include "math/Mat4.h"

namespace {

gx::Vec3 originOf(gx::Node* child) {
    gx::Vec3 point;
    child->getNodeToWorldTransform().transformPoint(gx::Vec3(0, 0, 0), &point);
    return point;
}

} // namespace

TEST(TransformNode, ExtraMatrixActsInsideTheNodeAndResetUndoesIt) {
    gx::RefPtr<gx::TransformNode> node(gx::TransformNode::create());
    gx::Node* child = gx::Node::create();
    node->addChild(child);

    node->rotate(gx::Vec3(0, 0, 1), static_cast<float>(M_PI / 2));
    node->translate(gx::Vec3(1, 0, 0));
    gx::Vec3 at = originOf(child);
    EXPECT_NEAR(at.x, 0.0f, 1e-5f);
    EXPECT_NEAR(at.y, 1.0f, 1e-5f);

    // The node's own placement applies after the extra matrix and does not replace it.
    node->setPosition(gx::Vec2(10, 20));
    node->scale(gx::Vec3(3, 3, 3));
    at = originOf(child);
    EXPECT_NEAR(at.x, 10.0f, 1e-4f);
    EXPECT_NEAR(at.y, 21.0f, 1e-4f);
    gx::Vec3 unit;
    child->getNodeToWorldTransform().transformPoint(gx::Vec3(1, 0, 0), &unit);
    EXPECT_NEAR(unit.x, 10.0f, 1e-4f);
    EXPECT_NEAR(unit.y, 24.0f, 1e-4f);

    node->reset();
    at = originOf(child);
    EXPECT_NEAR(at.x, 10.0f, 1e-5f);
    EXPECT_NEAR(at.y, 20.0f, 1e-5f);
}
