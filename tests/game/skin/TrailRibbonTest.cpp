// The trail ribbon: segment counts, the first sample, follow and shift modes, the fade-out,
// dead targets, drawing in a space node that is not the parent, and a golden frame of a
// trail behind a turning arm.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "2d/Sprite.h"
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "base/RefTracker.h"
#include "engine/2d/SpriteTestSupport.h"
#include "game/skin/TrailRibbon.h"
#include "renderer/RenderQueue.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "support/GoldenImage.h"
#include "support/ReusedAddress.h"

namespace {

// A texture drawn here: opaque along u's middle, fading out to both edges, darker down v.
gx::RefPtr<gx::Texture2D> trailTexture() {
    const int side = 16;
    std::vector<unsigned char> texels;
    for (int v = 0; v < side; ++v) {
        for (int u = 0; u < side; ++u) {
            const float across = 1.0f - std::abs(u - 7.5f) / 8.0f;
            const float along = 1.0f - v / 20.0f;
            const auto alpha = static_cast<unsigned char>(255 * across);
            // Premultiplied, as the ribbon's blending takes it.
            texels.push_back(static_cast<unsigned char>(alpha * along));
            texels.push_back(static_cast<unsigned char>(alpha * along * 0.7f));
            texels.push_back(static_cast<unsigned char>(alpha * 0.2f));
            texels.push_back(alpha);
        }
    }
    auto texture = gx::RefPtr<gx::Texture2D>::adopt(new gx::Texture2D());
    texture->initWithData(texels.data(), static_cast<ssize_t>(texels.size()), gx::PixelFormat::RGBA8888, side,
                          side, gx::Size(side, side));
    return texture;
}

class TrailRibbonTest : public SceneGLTest {
protected:
    // A ribbon in the scene following `target` with edges at x -10 and 10.
    TrailRibbon* ribbonFollowing(gx::Node* target, int segments = 5) {
        TrailRibbon* ribbon = TrailRibbon::create(segments);
        scene->addChild(ribbon);
        ribbon->setSpaceNode(scene);
        ribbon->setTarget(target, -10, 10);
        return ribbon;
    }
    gx::Node* targetAt(float x, float y) {
        gx::Node* target = gx::Node::create();
        target->setPosition(gx::Vec2(x, y));
        scene->addChild(target);
        return target;
    }
    // The ribbon visited alone, as the scene would; how many commands it queued.
    std::size_t visited(TrailRibbon* ribbon) {
        gx::Renderer* renderer = director->getRenderer();
        renderer->clean();
        ribbon->visit(renderer, gx::Mat4::IDENTITY, gx::Node::FLAGS_TRANSFORM_DIRTY);
        const std::size_t queued = renderer->getRenderQueue(0).size();
        renderer->clean();
        return queued;
    }
    static gx::Vec3 pairSide(TrailRibbon* ribbon, int pair, int side) {
        return ribbon->getPositions()[static_cast<std::size_t>(2 * pair + side)];
    }
};

} // namespace

TEST_F(TrailRibbonTest, SegmentsAreAtLeastFive) {
    for (const auto& [asked, segments] : {std::pair{3, 5}, std::pair{6, 6}, std::pair{-1, 5}}) {
        gx::RefPtr<TrailRibbon> ribbon(TrailRibbon::create(asked));
        EXPECT_EQ(ribbon->getSegments(), segments);
        EXPECT_EQ(ribbon->getPositions().size(), static_cast<std::size_t>(2 * segments + 2));
    }
}

TEST_F(TrailRibbonTest, FirstVisitPutsEveryPairOnTheSampleThenTheChainFollows) {
    gx::Node* target = targetAt(100, 50);
    target->setRotation(-90); // local x points up the screen
    TrailRibbon* ribbon = ribbonFollowing(target);
    visited(ribbon);
    for (int pair = 0; pair < 5; ++pair) {
        EXPECT_NEAR(pairSide(ribbon, pair, 0).x, 100, 1e-4f);
        EXPECT_NEAR(pairSide(ribbon, pair, 0).y, 40, 1e-4f);
        EXPECT_NEAR(pairSide(ribbon, pair, 1).y, 60, 1e-4f);
    }

    // Half way each frame: pair i moves half way to pair i - 1's new place.
    target->setPositionX(140);
    visited(ribbon);
    EXPECT_NEAR(pairSide(ribbon, 0, 0).x, 140, 1e-4f);
    EXPECT_NEAR(pairSide(ribbon, 1, 0).x, 120, 1e-4f);
    EXPECT_NEAR(pairSide(ribbon, 2, 1).x, 110, 1e-4f);
    EXPECT_NEAR(pairSide(ribbon, 4, 1).x, 102.5f, 1e-4f);

    // Factor 1: the whole chain sits on the head.
    ribbon->setFollowFactor(1.5f);
    EXPECT_EQ(ribbon->getFollowFactor(), 1.0f);
    target->setPositionX(200);
    visited(ribbon);
    for (int pair = 0; pair < 5; ++pair)
        EXPECT_NEAR(pairSide(ribbon, pair, 0).x, 200, 1e-4f);

    // Factor 0: the pairs shift one step a frame.
    ribbon->setFollowFactor(0.0f);
    target->setPositionX(210);
    visited(ribbon);
    target->setPositionX(230);
    visited(ribbon);
    EXPECT_NEAR(pairSide(ribbon, 0, 0).x, 230, 1e-4f);
    EXPECT_NEAR(pairSide(ribbon, 1, 0).x, 210, 1e-4f);
    EXPECT_NEAR(pairSide(ribbon, 2, 0).x, 200, 1e-4f);

    // reset and a new target start again from the sample.
    ribbon->reset();
    visited(ribbon);
    EXPECT_NEAR(pairSide(ribbon, 4, 0).x, 230, 1e-4f);
}

TEST_F(TrailRibbonTest, FadesOutInSegmentsStepsThenIsNotVisited) {
    gx::Node* target = targetAt(100, 50);
    TrailRibbon* ribbon = ribbonFollowing(target);
    ribbon->addChild(gx::Node::create());
    EXPECT_EQ(visited(ribbon), 1u);
    ribbon->setFollowing(false);
    std::vector<int> opacities;
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(visited(ribbon), 1u);
        opacities.push_back(ribbon->getOpacity());
    }
    EXPECT_EQ(opacities, (std::vector<int>{204, 153, 102, 51, 0}));
    // Faded out: no visit, so the chain stays where it was.
    target->setPositionX(300);
    EXPECT_EQ(visited(ribbon), 0u);
    EXPECT_NEAR(pairSide(ribbon, 0, 0).x, 90, 1e-4f);

    ribbon->setFollowing(true);
    EXPECT_EQ(visited(ribbon), 1u);
    EXPECT_EQ(ribbon->getOpacity(), 255);
}

TEST_F(TrailRibbonTest, DeadTargetOrSpaceDrawsNothing) {
    gx::Node* target = targetAt(100, 50);
    TrailRibbon* ribbon = ribbonFollowing(target);
    EXPECT_EQ(visited(ribbon), 1u);
    target->removeFromParent();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(visited(ribbon), 0u);

    gx::Node* other = targetAt(10, 10);
    ribbon->setTarget(other, -5, 5);
    EXPECT_EQ(visited(ribbon), 1u);
    gx::RefPtr<TrailRibbon> unspaced(TrailRibbon::create(5));
    unspaced->setTarget(other, -5, 5);
    EXPECT_EQ(visited(unspaced.get()), 0u);
}

// Nor does a node of another class made since at a dead target's or space node's address
// (the tracker knows it too).
TEST_F(TrailRibbonTest, AnotherNodeAtADeadNodesAddressDrawsNothing) {
    for (bool deadSpace : {false, true}) {
        SCOPED_TRACE(deadSpace ? "space node" : "target");
        gx::Node* dying = gx::createAutoreleased<testsupport::AtReusedAddress<gx::Node>>();
        scene->addChild(dying);
        gx::Node* target = deadSpace ? targetAt(100, 50) : dying;
        TrailRibbon* ribbon = TrailRibbon::create(5);
        scene->addChild(ribbon);
        ribbon->setSpaceNode(deadSpace ? dying : scene);
        ribbon->setTarget(target, -10, 10);
        EXPECT_EQ(visited(ribbon), 1u);

        dying->removeFromParent();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        gx::RefPtr<gx::Sprite> stranger(gx::createAutoreleased<testsupport::AtReusedAddress<gx::Sprite>>());
        ASSERT_EQ(static_cast<void*>(stranger.get()), testsupport::ReusedAddress::address());
        gx::RefTracker::track(stranger.get());
        EXPECT_EQ(visited(ribbon), 0u);
        ribbon->removeFromParent();
        if (deadSpace)
            target->removeFromParent();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    }
}

// The ribbon hangs under a node far away, but its space node is another: it is drawn where
// the target is, in that node's coordinates.
TEST_F(TrailRibbonTest, DrawsInTheSpaceNodesCoordinatesWhereverItHangs) {
    gx::Node* space = gx::Node::create();
    space->setPosition(gx::Vec2(200, 100));
    scene->addChild(space);
    gx::Node* target = gx::Node::create();
    target->setPosition(gx::Vec2(300, 200));
    target->setRotation(-90);
    space->addChild(target);
    gx::Node* elsewhere = gx::Node::create();
    elsewhere->setPosition(gx::Vec2(-400, -300));
    scene->addChild(elsewhere);

    TrailRibbon* ribbon = TrailRibbon::create(5);
    ribbon->setSpaceNode(space);
    ribbon->setTarget(target, -40, 40);
    ribbon->setTexture(trailTexture().get());
    elsewhere->addChild(ribbon);
    director->mainLoop(0);
    // Zero width at first; a move to the right opens the ribbon from x 500 to 540.
    target->setPositionX(340);
    director->mainLoop(0);
    const host::Pixels frame = readPixels();
    EXPECT_FALSE(at(frame, 520, 300, 51, 51, 51)) << "the ribbon is missing over the target's track";
    EXPECT_TRUE(at(frame, 120, 300, 51, 51, 51));
}

TEST_F(TrailRibbonTest, GoldenTrailBehindATurningArm) {
    gx::Node* pivot = gx::Node::create();
    pivot->setPosition(gx::Vec2(480, 320));
    scene->addChild(pivot);
    gx::Node* arm = gx::Node::create();
    arm->setPosition(gx::Vec2(200, 0));
    pivot->addChild(arm);

    TrailRibbon* ribbon = TrailRibbon::create(16);
    ribbon->setSpaceNode(scene);
    ribbon->setTarget(arm, -60, 60);
    ribbon->setFollowFactor(0.45f);
    ribbon->setTexture(trailTexture().get());
    scene->addChild(ribbon);
    for (int frame = 0; frame <= 12; ++frame) {
        pivot->setRotation(-12.0f * frame);
        director->mainLoop(0);
    }
    EXPECT_TRUE(testsupport::matchesGolden(readPixels(), "skin/trail_ribbon"));
}
