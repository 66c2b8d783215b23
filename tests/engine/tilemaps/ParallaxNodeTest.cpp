/*
 * Tests how a ParallaxNode places its children during a scene visit. Each test hangs the node in
 * the fixture's scene, sets positions, draws a frame and compares the children's local positions.
 * In the checked cases a child ends at minus the node's absolute position, plus that position
 * times the child's ratio, plus the child's offset. The frame has to be drawn between a move and
 * its check, as setting a position alone leaves the children where they were.
 */
#include "tilemaps/ParallaxNode.h"

#include "2d/Scene.h"
#include "engine/2d/SpriteTestSupport.h"
#include "engine/tilemaps/TilemapTestSupport.h"

using gx::Node;
using gx::ParallaxNode;
using gx::Vec2;

class ParallaxNodeTest : public SceneGLTest {
protected:
    // Drawing the scene visits the node tree, and the children are placed in that visit. The
    // pixels are not looked at.
    void visit() { director->drawScene(); }
};

// Children follow the node's absolute position by their ratios, and only in a visit after
// it changed.
TEST_F(ParallaxNodeTest, MovesChildrenByTheirRatios) {
    Node* holder = Node::create();
    ParallaxNode* parallax = ParallaxNode::create();
    holder->addChild(parallax);
    scene->addChild(holder);
    Node* half = Node::create();
    Node* offset = Node::create();
    parallax->addChild(half, 1, Vec2(0.5f, 0.5f), Vec2());
    parallax->addChild(offset, 2, Vec2(2, 0), Vec2(10, 20));
    EXPECT_EQ(parallax->getChildrenCount(), 2);
    EXPECT_EQ(offset->getLocalZOrder(), 2);
    EXPECT_TRUE(tilemaps::same(offset->getPosition(), Vec2(10, 20)));

    parallax->setPosition(100, 0);
    EXPECT_TRUE(tilemaps::same(half->getPosition(), Vec2()));
    visit();
    // The absolute position is (100, 0), so x is -100 + 100 * 0.5 + 0 = -50; in the world the
    // child has moved 50, half the node's way.
    EXPECT_TRUE(tilemaps::same(half->getPosition(), Vec2(-50, 0)));
    EXPECT_TRUE(tilemaps::same(half->convertToWorldSpace(Vec2()), Vec2(50, 0)));
    // Ratio 2 and offset 10 give x = -100 + 100 * 2 + 10 = 110; ratio 0 leaves y at the offset,
    // 20.
    EXPECT_TRUE(tilemaps::same(offset->getPosition(), Vec2(110, 20)));

    // Unmoved: the children keep what was set on them.
    half->setPosition(7, 7);
    visit();
    EXPECT_TRUE(tilemaps::same(half->getPosition(), Vec2(7, 7)));
    // A moved ancestor moves the absolute position.
    holder->setPosition(0, 40);
    visit();
    // The absolute position is now (100, 40), so y is -40 + 40 * 0.5 = -20, and the (7, 7) set by
    // hand is overwritten.
    EXPECT_TRUE(tilemaps::same(half->getPosition(), Vec2(-50, -20)));
}

// The plain forms add nothing; removal takes the child's record along.
TEST_F(ParallaxNodeTest, AddsOnlyWithARatioAndForgetsRemovedChildren) {
    ParallaxNode* parallax = ParallaxNode::create();
    scene->addChild(parallax);
    Node* plain = Node::create();
    parallax->addChild(plain);
    parallax->addChild(plain, 3);
    parallax->addChild(plain, 3, 9);
    parallax->addChild(plain, 3, "name");
    EXPECT_EQ(parallax->getChildrenCount(), 0);
    EXPECT_EQ(plain->getParent(), nullptr);

    // The references held here keep both nodes alive after the parallax node lets go of them, so
    // their positions can still be read.
    gx::RefPtr<Node> removed(Node::create());
    gx::RefPtr<Node> cleared(Node::create());
    parallax->addChild(removed.get(), 0, Vec2(1, 1), Vec2(5, 5));
    parallax->addChild(cleared.get(), 0, Vec2(1, 1), Vec2(6, 6));
    visit();
    parallax->removeChild(removed.get(), true);
    parallax->setPosition(30, 30);
    visit();
    EXPECT_TRUE(tilemaps::same(removed->getPosition(), Vec2(5, 5)));
    EXPECT_TRUE(tilemaps::same(cleared->getPosition(), Vec2(6, 6)));
    parallax->removeAllChildren();
    parallax->setPosition(60, 60);
    visit();
    EXPECT_TRUE(tilemaps::same(cleared->getPosition(), Vec2(6, 6)));
    EXPECT_EQ(parallax->getChildrenCount(), 0);
}
