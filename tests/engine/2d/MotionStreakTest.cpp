#include "2d/MotionStreak.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "3d/MotionStreak3D.h"
#include "actions/ActionBezier.h"
#include "engine/2d/SpriteTestSupport.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/GoldenImage.h"

using gx::MotionStreak;
using gx::Vec2;

namespace {

const gx::Color3B kWhite(255, 255, 255);
constexpr float kFrame = 1.0f / 60;

} // namespace

class MotionStreakTest : public SceneGLTest {
protected:
    // Steps whole frames with a fixed delta time; the vertices the last one drew.
    std::int64_t frames(int count, float dt = kFrame) {
        for (int i = 0; i < count; ++i)
            director->mainLoop(dt);
        return renderer->getDrawnVertices();
    }

    MotionStreak* addStreak(float fade, float minSeg, float stroke) {
        MotionStreak* streak = MotionStreak::create(fade, minSeg, stroke, kWhite, "sheet.png");
        scene->addChild(streak);
        return streak;
    }
};

TEST_F(MotionStreakTest, AFadeTimeNotAboveZeroIsRefused) {
    EXPECT_EQ(MotionStreak::create(0.0f, 1, 10, kWhite, "sheet.png"), nullptr);
    EXPECT_EQ(MotionStreak::create(-1.0f, 1, 10, kWhite, "sheet.png"), nullptr);
    EXPECT_NE(MotionStreak::create(0.5f, 1, 10, kWhite, "sheet.png"), nullptr);
}

// The fade time times the frame rate sizes the arrays: 1e10 seconds, or two at a billion
// frames a second, asked for more memory than there is.
TEST_F(MotionStreakTest, AFadeTimePastItsPointsIsRefused) {
    EXPECT_EQ(MotionStreak::create(1e10f, 1, 10, kWhite, "sheet.png"), nullptr);
    EXPECT_EQ(gx::MotionStreak3D::create(1e10f, 1, 10, kWhite, "sheet.png"), nullptr);
    EXPECT_NE(gx::MotionStreak3D::create(3600.0f, 1, 10, kWhite, "sheet.png"), nullptr);
    director->setAnimationInterval(1e-9);
    EXPECT_EQ(MotionStreak::create(2.0f, 1, 10, kWhite, "sheet.png"), nullptr);
    director->setAnimationInterval(1.0 / 60);
    EXPECT_NE(MotionStreak::create(3600.0f, 1, 10, kWhite, "sheet.png"), nullptr);
}

// The position written is the ribbon's point; the node stays at its parent's origin.
TEST_F(MotionStreakTest, PositionsAreTheRibbonsNotTheNodes) {
    MotionStreak* streak = addStreak(0.5f, -1, 10);
    EXPECT_FALSE(streak->isStartingPositionInitialized());
    streak->setPosition(120, 80);
    streak->setPositionY(90);
    EXPECT_TRUE(streak->isStartingPositionInitialized());
    EXPECT_TRUE(streak->getPosition().equals(Vec2(120, 90)));
    EXPECT_EQ(streak->getPositionX(), 120);
    const gx::Mat4& local = streak->getNodeToParentTransform();
    EXPECT_EQ(local.m[12], 0);
    EXPECT_EQ(local.m[13], 0);
    streak->setOpacity(200);
    EXPECT_EQ(streak->getOpacity(), 0);
}

// Two vertices per point, drawn from two points on; minSeg -1 with stroke 10 is 2 points.
TEST_F(MotionStreakTest, PointsComeWithMovementAndGoWithTime) {
    MotionStreak* streak = addStreak(0.5f, -1, 10);
    EXPECT_EQ(frames(3), 0); // nothing until a position is written
    streak->setPosition(100, 100);
    EXPECT_EQ(frames(1), 0); // one point draws nothing
    streak->setPosition(101.9f, 100);
    EXPECT_EQ(frames(1), 0); // closer than the minimum segment
    streak->setPosition(110, 100);
    EXPECT_EQ(frames(1), 4);
    streak->setPosition(120, 100);
    EXPECT_EQ(frames(1), 6);
    // Held still, every point fades within the fade time; then one new point stands alone.
    EXPECT_EQ(frames(31), 0);
    streak->setPosition(130, 100);
    EXPECT_EQ(frames(1), 4);
    streak->reset();
    EXPECT_EQ(frames(1), 0); // the next point starts a new ribbon
}

// A fade of 0.5 s at 60 frames a second holds 31 points; short frames fade too slowly to
// free any, so the ribbon stops growing there.
TEST_F(MotionStreakTest, TheRibbonHoldsNoMoreThanItsMaximum) {
    MotionStreak* streak = addStreak(0.5f, 1, 10);
    for (int i = 0; i < 40; ++i) {
        streak->setPosition(100.0f + 10 * i, 300);
        frames(1, 1.0f / 240);
    }
    EXPECT_EQ(renderer->getDrawnVertices(), 62);
}

// A streak that follows a sprite along an S-curve: the old end has faded, the texture runs
// across the ribbon in u and along it in v.
TEST_F(MotionStreakTest, AStreakFollowingANodeMatchesTheGolden) {
    gx::Sprite* leader = gx::Sprite::create("sheet.png", gx::Rect(32, 32, 32, 32));
    leader->setPosition(150, 320);
    scene->addChild(leader, 1);
    leader->runAction(gx::BezierBy::create(1.0f, {Vec2(660, 0), Vec2(200, 280), Vec2(460, -280)}));
    MotionStreak* streak = addStreak(0.5f, -1, 40);
    streak->getTexture()->setAliasTexParameters();
    for (int i = 0; i < 45; ++i) {
        streak->setPosition(leader->getPosition());
        frames(1);
    }
    const host::Pixels frame = readPixels();
    // The start of the path has faded away; the ribbon is there near the leader.
    EXPECT_TRUE(at(frame, 150, 320, 51, 51, 51));
    EXPECT_GT(renderer->getDrawnVertices(), 2 * 25);
    EXPECT_TRUE(testsupport::matchesGolden(frame, "2d/motion_streak", {2, 40}));
}
