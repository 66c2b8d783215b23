// The HUD anchor stands over its target (in its space node's coordinates), stays put once
// the target dies, and keeps its subtree's 2D commands in the 2D group under a 3D camera.
#include <cmath>
#include <utility>

#include <gtest/gtest.h>

#include "2d/Sprite.h"
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "base/RefTracker.h"
#include "engine/2d/SpriteTestSupport.h"
#include "game/skin/HudAnchorNode.h"
#include "renderer/RenderQueue.h"
#include "renderer/Renderer.h"
#include "renderer/VisitingCamera.h"
#include "support/ReusedAddress.h"

namespace {

int g_hudCameraFlag = -1;

::testing::AssertionResult placedAt(gx::Node* node, float x, float y) {
    const gx::Vec2 p = node->getPosition();
    if (std::abs(p.x - x) < 1e-4f && std::abs(p.y - y) < 1e-4f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << p.x << ", " << p.y << ")";
}

// What the render queue sees as the visiting camera's flag, set by the test.
class HudAnchorNodeTest : public SceneGLTest {
protected:
    void SetUp() override {
        SceneGLTest::SetUp();
        saved = gx::VisitingCamera::getHooks();
        gx::VisitingCamera::Hooks hooks = saved;
        hooks.cameraFlag = [] { return g_hudCameraFlag; };
        gx::VisitingCamera::setHooks(hooks);
    }
    void TearDown() override {
        gx::VisitingCamera::setHooks(saved);
        g_hudCameraFlag = -1;
        SceneGLTest::TearDown();
    }

    // The anchor's subtree visited alone; the main queue's (zero, transparent 3D) sizes.
    std::pair<std::size_t, std::size_t> queuedBy(HudAnchorNode* anchor) {
        gx::Renderer* renderer = director->getRenderer();
        renderer->clean();
        anchor->visit(renderer, gx::Mat4::IDENTITY, gx::Node::FLAGS_TRANSFORM_DIRTY);
        const gx::RenderQueue& queue = renderer->getRenderQueue(0);
        auto sizes = std::make_pair(queue.getSubQueueSize(gx::RenderQueue::GLOBALZ_ZERO),
                                    queue.getSubQueueSize(gx::RenderQueue::TRANSPARENT_3D));
        renderer->clean();
        return sizes;
    }

    gx::VisitingCamera::Hooks saved;
};

} // namespace

TEST_F(HudAnchorNodeTest, FollowsTheTargetInTheSpaceNodeAndKeepsItsPlaceAfterItDies) {
    gx::Node* holder = gx::Node::create();
    holder->setPosition(gx::Vec2(100, 50));
    scene->addChild(holder);
    gx::Node* target = gx::Node::create();
    target->setPosition(gx::Vec2(20, 10));
    holder->addChild(target);
    gx::Node* space = gx::Node::create();
    space->setPosition(gx::Vec2(30, 30));
    scene->addChild(space);

    HudAnchorNode* anchor = HudAnchorNode::create();
    space->addChild(anchor);
    anchor->setTargetNode(target);
    anchor->setSpaceNode(space);
    director->mainLoop(0);
    EXPECT_TRUE(placedAt(anchor, 90, 30));

    target->setPosition(gx::Vec2(60, 40));
    director->mainLoop(0);
    EXPECT_TRUE(placedAt(anchor, 130, 60));

    // Following off: the anchor stays where it is while the target moves.
    anchor->setFollowEnabled(false);
    target->setPosition(gx::Vec2(0, 0));
    director->mainLoop(0);
    EXPECT_TRUE(placedAt(anchor, 130, 60));
    anchor->setFollowEnabled(true);
    target->setPosition(gx::Vec2(60, 40));

    holder->removeAllChildren();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    director->mainLoop(0);
    EXPECT_TRUE(placedAt(anchor, 130, 60));
    EXPECT_EQ(gx::Renderer::getForce2DQueueCount(), 0);
}

// A node of another class made since at a dead node's address (the tracker knows it too) is
// not that node: the anchor goes on as it does for the dead node.
TEST_F(HudAnchorNodeTest, AnotherNodeAtADeadNodesAddressIsNotFollowed) {
    const struct {
        bool deadSpace;
        gx::Vec2 after;
    } cases[] = {{false, gx::Vec2(30, 10)}, {true, gx::Vec2(60, 40)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deadSpace ? "space node" : "target");
        gx::Node* dying = gx::createAutoreleased<testsupport::AtReusedAddress<gx::Node>>();
        gx::Node* kept = gx::Node::create();
        gx::Node* target = c.deadSpace ? kept : dying;
        gx::Node* space = c.deadSpace ? dying : kept;
        target->setPosition(gx::Vec2(60, 40));
        space->setPosition(gx::Vec2(30, 30));
        scene->addChild(target);
        scene->addChild(space);
        HudAnchorNode* anchor = HudAnchorNode::create();
        scene->addChild(anchor);
        anchor->setTargetNode(target);
        anchor->setSpaceNode(space);
        director->mainLoop(0);
        EXPECT_TRUE(placedAt(anchor, 30, 10));

        dying->removeFromParent();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        gx::Sprite* stranger = gx::createAutoreleased<testsupport::AtReusedAddress<gx::Sprite>>();
        ASSERT_EQ(static_cast<void*>(stranger), testsupport::ReusedAddress::address());
        gx::RefTracker::track(stranger);
        stranger->setPosition(gx::Vec2(200, 100));
        scene->addChild(stranger);
        director->mainLoop(0);
        EXPECT_TRUE(placedAt(anchor, c.after.x, c.after.y));
        for (gx::Node* node : {static_cast<gx::Node*>(stranger), kept, static_cast<gx::Node*>(anchor)})
            node->removeFromParent();
    }
}

TEST_F(HudAnchorNodeTest, KeepsItsSubtreeIn2DUnderTheGameCamera) {
    gx::RefPtr<HudAnchorNode> anchor(HudAnchorNode::create());
    auto* label = gx::Sprite::create("grossini.png");
    ASSERT_NE(label, nullptr);
    anchor->addChild(label);

    g_hudCameraFlag = 2;
    EXPECT_EQ(queuedBy(anchor.get()), std::make_pair(std::size_t{1}, std::size_t{0}));
    EXPECT_EQ(gx::Renderer::getForce2DQueueCount(), 0);
    // Without the flag the commands follow the ordinary grouping of that camera.
    anchor->setForce2D(false);
    EXPECT_EQ(queuedBy(anchor.get()), std::make_pair(std::size_t{0}, std::size_t{1}));
    // Under another camera everything 2D goes to the 2D group anyway.
    g_hudCameraFlag = 1;
    EXPECT_EQ(queuedBy(anchor.get()), std::make_pair(std::size_t{1}, std::size_t{0}));
}
