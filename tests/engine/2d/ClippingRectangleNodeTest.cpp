/*
 * Tests rectangular clipping by drawing a large coloured layer through a clip region and sampling
 * pixels just inside and just outside its expected edges. The region is normally taken in the
 * node's own space and follows its transform, while a static switch makes it count as plain screen
 * coordinates. That switch is shared by all nodes of the class, so the fixture resets it after
 * each test. Other cases pin down what a disabled node and a nested one do to the scissor.
 */
#include "2d/ClippingRectangleNode.h"
#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "engine/2d/SpriteTestSupport.h"

using gx::ClippingRectangleNode;
using gx::Color4B;

namespace {

gx::LayerColor* colourRect(Color4B colour, float x, float y, float w, float h) {
    gx::LayerColor* layer = gx::LayerColor::create(colour, w, h);
    layer->setPosition(x, y);
    return layer;
}

const Color4B kGreen(40, 200, 40, 255);

} // namespace

class ClippingRectangleNodeTest : public SpriteGLTest {
protected:
    void TearDown() override {
        // The switch is static and would otherwise leak into later tests, also when a test stops
        // early.
        ClippingRectangleNode::useOldWay(false);
        SpriteGLTest::TearDown();
    }
    host::Pixels draw(gx::Node* content) {
        gx::Scene* scene = gx::Scene::create();
        scene->addChild(content);
        director->setClearColor(gx::Color4F(0, 0, 0, 1));
        director->runWithScene(scene);
        director->drawScene();
        return readPixels();
    }
    // Black outside, green inside the rectangle (x, y, w, h), one point in from each edge.
    void expectClippedTo(const host::Pixels& frame, int x, int y, int w, int h) {
        // For (10, 20, 100, 50) the inner samples are (11, 21) and (108, 68). The outer ones are
        // (8, 45), (111, 45), (60, 18) and (60, 71), one beyond each side.
        EXPECT_TRUE(at(frame, x + 1, y + 1, 40, 200, 40));
        EXPECT_TRUE(at(frame, x + w - 2, y + h - 2, 40, 200, 40));
        EXPECT_TRUE(at(frame, x - 2, y + h / 2, 0, 0, 0));
        EXPECT_TRUE(at(frame, x + w + 1, y + h / 2, 0, 0, 0));
        EXPECT_TRUE(at(frame, x + w / 2, y - 2, 0, 0, 0));
        EXPECT_TRUE(at(frame, x + w / 2, y + h + 1, 0, 0, 0));
    }
};

TEST_F(ClippingRectangleNodeTest, TheRegionFollowsTheNodeUnlessTheOldWayIsOn) {
    // The node sits at world (200, 100) under a parent scaled by 2; its child covers the
    // whole screen in the node's space.
    for (bool oldWay : {false, true}) {
        ClippingRectangleNode::useOldWay(oldWay);
        gx::Node* parent = gx::Node::create();
        parent->setScale(2.0f);
        ClippingRectangleNode* clip = ClippingRectangleNode::create(gx::Rect(10, 20, 100, 50));
        clip->setPosition(100, 50);
        // The offset cancels the node's position: (100 - 100) * 2 = 0 and (50 - 50) * 2 = 0. Black
        // pixels thus come from clipping and not from content that ends early.
        clip->addChild(colourRect(kGreen, -100, -50, 960, 640));
        parent->addChild(clip);

        // Following the node, the origin is 200 + 10 * 2 = 220 and 100 + 20 * 2 = 140, and the
        // size doubles to 200 by 100. The old way uses (10, 20, 100, 50) unchanged.
        const host::Pixels frame = draw(parent);
        SCOPED_TRACE(oldWay);
        if (oldWay)
            expectClippedTo(frame, 10, 20, 100, 50);
        else
            expectClippedTo(frame, 220, 140, 200, 100);
    }
}

TEST_F(ClippingRectangleNodeTest, ADisabledNodeLeavesTheScissorAlone) {
    ClippingRectangleNode* clip = ClippingRectangleNode::create(gx::Rect(10, 20, 100, 50));
    clip->setClippingEnabled(false);
    clip->addChild(gx::LayerColor::create(kGreen));
    const host::Pixels frame = draw(clip);
    EXPECT_TRUE(at(frame, 480, 320, 40, 200, 40));
    // The pixel alone wouldn't reveal a scissor test left on after the frame, so the GL state is
    // checked too.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(ClippingRectangleNodeTest, NestedRectanglesReplaceInsteadOfIntersecting) {
    // The inner region lies outside the outer one; the inner node's end switches clipping
    // off for the outer node's later children.
    ClippingRectangleNode* outer = ClippingRectangleNode::create(gx::Rect(0, 0, 200, 200));
    ClippingRectangleNode* inner = ClippingRectangleNode::create(gx::Rect(500, 300, 100, 100));
    inner->addChild(gx::LayerColor::create(kGreen));
    outer->addChild(inner);
    outer->addChild(colourRect(Color4B(200, 40, 40, 255), 700, 500, 100, 100));

    const host::Pixels frame = draw(outer);
    // An intersection of the two regions would be empty and leave this point black. Point (100,
    // 100) is inside the outer region but not the inner one, so the green layer doesn't reach it;
    // the red square lies outside both and still shows.
    EXPECT_TRUE(at(frame, 550, 350, 40, 200, 40));
    EXPECT_TRUE(at(frame, 100, 100, 0, 0, 0));
    EXPECT_TRUE(at(frame, 750, 550, 200, 40, 40));
}
