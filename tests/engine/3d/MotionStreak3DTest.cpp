#include "3d/MotionStreak3D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/Log.h"
#include "engine/2d/SpriteTestSupport.h"
#include "renderer/Texture2D.h"
#include "support/GoldenImage.h"

using gx::MotionStreak3D;
using gx::Vec3;

namespace {

const gx::Color3B kStreakWhite(255, 255, 255);
constexpr float kStreakFrame = 1.0f / 60;

std::vector<std::string> g_streakLog;

void keepStreakLine(const char* line) {
    g_streakLog.emplace_back(line);
}

// White with a dark band across the ribbon's middle, so the texture's run along it shows.
gx::RefPtr<gx::Texture2D> banded() {
    std::vector<unsigned char> texels(8 * 32 * 4);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 8; ++x) {
            unsigned char* t = &texels[static_cast<std::size_t>((y * 8 + x) * 4)];
            t[0] = t[1] = t[2] = y >= 14 && y < 18 ? 60 : 255;
            t[3] = 255;
        }
    }
    auto texture = gx::RefPtr<gx::Texture2D>::adopt(new gx::Texture2D());
    texture->initWithData(texels.data(), static_cast<ssize_t>(texels.size()), gx::PixelFormat::RGBA8888, 8,
                          32, gx::Size(8, 32));
    return texture;
}

void expectVec3(const Vec3& actual, const Vec3& expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

} // namespace

class MotionStreak3DTest : public SceneGLTest {
protected:
    void SetUp() override {
        SceneGLTest::SetUp();
        if (HasFatalFailure())
            return;
        texture = banded();
        g_streakLog.clear();
        gx::setLogConsoleSink(keepStreakLine);
    }
    void TearDown() override {
        gx::setLogConsoleSink(nullptr);
        SceneGLTest::TearDown();
    }

    MotionStreak3D* make(float fade, float minSeg, float stroke) {
        return MotionStreak3D::create(fade, minSeg, stroke, kStreakWhite, texture.get());
    }

    std::int64_t frames(int count, float dt = kStreakFrame) {
        for (int i = 0; i < count; ++i)
            director->mainLoop(dt);
        return renderer->getDrawnVertices();
    }

    gx::RefPtr<gx::Texture2D> texture;
};

TEST_F(MotionStreak3DTest, FadeAndSegmentSizeTheArrays) {
    const struct {
        float fade, minSeg, stroke;
        unsigned int maxPoints;
        float minSegmentSquared;
    } cases[] = {
        {0.5f, 0, 1, 32, 0},
        {0.5f, -1, 10, 32, 4},
        {1.0f, 3, 1, 62, 9},
        {0.01f, 1, 1, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fade);
        MotionStreak3D* streak = make(c.fade, c.minSeg, c.stroke);
        ASSERT_NE(streak, nullptr);
        EXPECT_EQ(streak->getMaxPoints(), c.maxPoints);
        EXPECT_FLOAT_EQ(streak->getMinSegmentSquared(), c.minSegmentSquared);
    }
    for (float fade : {0.0f, -1.0f}) {
        g_streakLog.clear();
        EXPECT_EQ(make(fade, 1, 10), nullptr);
        ASSERT_EQ(g_streakLog.size(), 1u);
        EXPECT_NE(g_streakLog[0].find("fade time must be above 0"), std::string::npos);
    }
}

// A still head drops one point with a minimum segment, one a frame without.
TEST_F(MotionStreak3DTest, PointsAreDroppedWhenTheHeadMovesFarEnough) {
    MotionStreak3D* spaced = make(10, 5, 2);
    MotionStreak3D* dense = make(10, 0, 2);
    spaced->update(kStreakFrame); // not started: nothing
    EXPECT_EQ(spaced->getPointCount(), 0u);
    for (MotionStreak3D* streak : {spaced, dense}) {
        streak->setPosition3D(Vec3(1, 2, 3));
        for (int i = 0; i < 3; ++i)
            streak->update(kStreakFrame);
    }
    EXPECT_EQ(spaced->getPointCount(), 1u);
    EXPECT_EQ(dense->getPointCount(), 3u);

    spaced->setPosition3D(Vec3(1, 2, 7)); // 4 away: below the minimum of 5
    spaced->update(kStreakFrame);
    EXPECT_EQ(spaced->getPointCount(), 1u);
    spaced->setSweepAxis(Vec3(1, 0, 0));
    spaced->setPosition3D(Vec3(1, 2, 13));
    spaced->update(kStreakFrame);
    ASSERT_EQ(spaced->getPointCount(), 2u);
    // Each point is widened by half the stroke each way along the sweep axis of its time.
    expectVec3(spaced->getVertices()[0], Vec3(1, 3, 3));
    expectVec3(spaced->getVertices()[1], Vec3(1, 1, 3));
    expectVec3(spaced->getVertices()[2], Vec3(2, 2, 13));
    expectVec3(spaced->getVertices()[3], Vec3(0, 2, 13));

    // reset empties the ribbon; the next update drops a point at the head at once.
    spaced->reset();
    EXPECT_EQ(spaced->getPointCount(), 0u);
    spaced->update(kStreakFrame);
    ASSERT_EQ(spaced->getPointCount(), 1u);
    expectVec3(spaced->getVertices()[0], Vec3(2, 2, 13));
}

// Fading points lose alpha linearly and gone ones are closed up in place, oldest first.
TEST_F(MotionStreak3DTest, FadedPointsAreCompactedAndTintingKeepsTheirAlpha) {
    MotionStreak3D* streak = make(0.5f, 0, 2); // a quarter of the life per 0.125 s
    for (int frame = 0; frame < 7; ++frame) {
        streak->setPosition3D(Vec3(static_cast<float>(frame), 0, 0));
        streak->update(0.125f);
    }
    // Dropped at frames 3 to 6; older ones reached 0.
    ASSERT_EQ(streak->getPointCount(), 4u);
    const std::uint8_t alphas[4] = {63, 127, 191, 255};
    for (unsigned int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(streak->getVertices()[i * 2].x, static_cast<float>(3 + i));
        EXPECT_EQ(streak->getColors()[i * 8 + 3], alphas[i]);
        EXPECT_EQ(streak->getColors()[i * 8 + 7], alphas[i]);
    }
    streak->tintWithColor(gx::Color3B(10, 20, 30));
    for (unsigned int i = 0; i < 4; ++i) {
        const std::uint8_t* colour = streak->getColors() + i * 8;
        EXPECT_EQ(colour[0], 10);
        EXPECT_EQ(colour[5], 20);
        EXPECT_EQ(colour[6], 30);
        EXPECT_EQ(colour[3], alphas[i]);
    }
}

TEST_F(MotionStreak3DTest, PositionIsTheHeadApartFromTheNode) {
    MotionStreak3D* streak = make(0.5f, -1, 10);
    EXPECT_FALSE(streak->isStartingPositionInitialized());
    streak->setPositionZ(7);
    streak->setPosition3D(Vec3(1, 2, 3));
    EXPECT_TRUE(streak->isStartingPositionInitialized());
    EXPECT_EQ(streak->getPosition3D().z, 7); // the node's own z
    streak->setPosition(gx::Vec2(4, 5));
    streak->update(kStreakFrame);
    expectVec3(streak->getVertices()[0], Vec3(4, 10, 0)); // the head's z went back to 0
    streak->setPositionX(8);
    float x = 0, y = 0;
    streak->getPosition(&x, &y);
    EXPECT_EQ(x, 8);
    EXPECT_EQ(y, 5);
    EXPECT_TRUE(streak->getPosition().equals(gx::Vec2(8, 5)));
    const gx::Mat4& local = streak->getNodeToParentTransform();
    EXPECT_EQ(local.m[12], 0);
    EXPECT_EQ(local.m[13], 0);
}

// One point draws nothing, two draw one quad; without texture nothing is drawn.
TEST_F(MotionStreak3DTest, DrawsFromTwoPointsOn) {
    MotionStreak3D* streak = make(10, 1000, 10);
    scene->addChild(streak);
    streak->setPosition(100, 100);
    EXPECT_EQ(frames(2), 0);
    streak->setPosition(2000, 100);
    EXPECT_EQ(frames(1), 4);
    streak->setTexture(nullptr);
    EXPECT_EQ(frames(1), 0);
}

// A ribbon behind a head on a helix, in the Director's 3D view.
TEST_F(MotionStreak3DTest, RibbonOnAHelix) {
    director->setProjection(gx::Director::Projection::_3D);
    MotionStreak3D* streak = make(1.0f, 0, 40);
    streak->setSweepAxis(Vec3(0, 0.6f, 0.8f));
    scene->addChild(streak);
    for (int frame = 0; frame < 50; ++frame) {
        const float t = static_cast<float>(frame) * 0.12f;
        streak->setPosition3D(Vec3(480 + 250 * std::cos(t), 200 + frame * 5.0f, 150 * std::sin(t)));
        director->mainLoop(kStreakFrame);
    }
    EXPECT_TRUE(testsupport::matchesGolden(readPixels(), "3d/streak_helix", {2, 40}));
}
