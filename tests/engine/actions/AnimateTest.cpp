/*
 * Checks how an animation plays on a sprite, with frames cut from one texture sheet. The fixture
 * builds a three-loop animation from the first three frames and shows the fourth on the sprite, so
 * an untouched or restored sprite can be told from an animated one. The tests drive the actions by
 * hand, calling startWithTarget before update, and no action manager takes part. A listener on the
 * director's dispatcher writes what is announced into seen.
 */
#include <string>
#include <vector>

#include "2d/Animation.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "actions/ActionInstant.h"
#include "actions/Animate.h"
#include "engine/2d/SpriteTestSupport.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerCustom.h"
#include "renderer/TextureCache.h"

namespace {

// Three frames of 1, 1 and 2 delay units; the second carries user info.
class AnimateTest : public SpriteGLTest {
protected:
    void SetUp() override {
        SpriteGLTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so this one has to
        // stop by itself before it uses the director.
        if (HasFatalFailure())
            return;
        gx::Texture2D* sheet = director->getTextureCache()->addImage("sheet.png");
        ASSERT_NE(sheet, nullptr);
        for (int i = 0; i < 4; ++i)
            frames.push_back(gx::SpriteFrame::createWithTexture(sheet, gx::Rect(16.0f * i, 0, 16, 16)));
        gx::Vector<gx::AnimationFrame*> steps;
        gx::ValueMap info;
        info["name"] = gx::Value("second");
        steps.pushBack(gx::AnimationFrame::create(frames[0], 1, gx::ValueMap()));
        steps.pushBack(gx::AnimationFrame::create(frames[1], 1, info));
        steps.pushBack(gx::AnimationFrame::create(frames[2], 2, gx::ValueMap()));
        // Four delay units of 0.1 s make a loop of 0.4 s, and three loops last 1.2 s.
        animation = gx::Animation::create(steps, 0.1f, 3);
        sprite = gx::Sprite::createWithSpriteFrame(frames[3]);
        listener = gx::EventListenerCustom::create(
            "GXAnimationFrameDisplayedNotification", [this](gx::EventCustom* e) {
                auto* shown = static_cast<gx::AnimationFrameDisplayedEventInfo*>(e->getUserData());
                // An event for another target is noted as "other", so it breaks the comparison
                // with seen instead of passing unnoticed.
                seen.push_back(shown->target == sprite ? shown->userInfo->at("name").asString() : "other");
            });
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }
    void TearDown() override {
        // listener is still null when SetUp returned early. Otherwise it has to go, as its
        // callback captures this fixture.
        if (listener)
            director->getEventDispatcher()->removeEventListener(listener);
        SpriteGLTest::TearDown();
    }

    std::vector<gx::SpriteFrame*> frames;
    gx::Animation* animation = nullptr;
    gx::Sprite* sprite = nullptr;
    gx::EventListenerCustom* listener = nullptr;
    std::vector<std::string> seen;
};

} // namespace

TEST_F(AnimateTest, WalksFramesPerLoopAndAnnouncesFramesWithUserInfo) {
    auto* animate = gx::Animate::create(animation);
    ASSERT_NE(animate, nullptr);
    EXPECT_FLOAT_EQ(animate->getDuration(), 1.2f);
    animate->startWithTarget(sprite);
    // Progress, frame shown: a loop is a third of the run, frames start at 0, 1/4, 1/2.
    const std::pair<float, int> steps[] = {{0.0f, 0},  {0.25f / 3, 1}, {0.2f, 2},
                                           {0.35f, 0}, {0.45f, 1},     {1.0f, 2}};
    for (const auto& [t, frame] : steps) {
        animate->update(t);
        EXPECT_EQ(animate->getCurrentFrameIndex(), frame) << t;
        EXPECT_TRUE(sprite->isFrameDisplayed(frames[static_cast<size_t>(frame)])) << t;
    }
    // Progress 0.25 / 3 and 0.45 show the second frame. The step from 0.45 to 1 goes past the
    // third loop's second frame without announcing it, hence two entries and not three.
    EXPECT_EQ(seen, (std::vector<std::string>{"second", "second"}));
    EXPECT_EQ(gx::Animate::create(nullptr), nullptr);
}

TEST_F(AnimateTest, RestoresTheOriginalFrameAndKeepsTheBlendFunction) {
    animation->setRestoreOriginalFrame(true);
    sprite->setBlendFunc(gx::BlendFunc::ADDITIVE);
    auto* animate = gx::Animate::create(animation);
    animate->startWithTarget(sprite);
    // 0.2 of three loops is 0.6 of the first loop, past the 0.5 where the third frame starts.
    animate->update(0.2f);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[2]));
    EXPECT_EQ(sprite->getBlendFunc().dst, gx::BlendFunc::ADDITIVE.dst);
    animate->stop();
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[3]));
    EXPECT_EQ(sprite->getBlendFunc().dst, gx::BlendFunc::ADDITIVE.dst);
}

TEST_F(AnimateTest, ReverseAndCloneKeepTheAnimationsSettings) {
    animation->setRestoreOriginalFrame(true);
    auto* animate = gx::Animate::create(animation);
    gx::Animate* reversed = animate->reverse();
    gx::Animation* back = reversed->getAnimation();
    ASSERT_EQ(back->getFrames().size(), 3);
    // The frame of 2 units was last and now comes first.
    EXPECT_EQ(back->getFrames().at(0)->getDelayUnits(), 2.0f);
    EXPECT_EQ(back->getLoops(), 3u);
    EXPECT_TRUE(back->getRestoreOriginalFrame());
    EXPECT_FLOAT_EQ(reversed->getDuration(), 1.2f);
    gx::Animate* copy = animate->clone();
    EXPECT_NE(copy->getAnimation(), animation);
    EXPECT_FLOAT_EQ(copy->getDuration(), 1.2f);
}

TEST_F(AnimateTest, FlipsSetTheSpritesFlagsAndReverseToTheOpposite) {
    auto* flip = gx::FlipX::create(true);
    flip->startWithTarget(sprite);
    flip->update(1.0f);
    EXPECT_TRUE(sprite->isFlippedX());
    gx::FlipX* back = flip->reverse();
    back->startWithTarget(sprite);
    back->update(1.0f);
    EXPECT_FALSE(sprite->isFlippedX());
    auto* flipY = gx::FlipY::create(true);
    // The clone is started but never updated, so the flip seen below comes from flipY itself.
    flipY->clone()->startWithTarget(sprite);
    flipY->startWithTarget(sprite);
    flipY->update(1.0f);
    EXPECT_TRUE(sprite->isFlippedY());
    EXPECT_TRUE(flipY->isDone());
}
