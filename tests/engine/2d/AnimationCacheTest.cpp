/*
 * Checks how animations are read from property lists into the shared animation cache, how they are
 * cloned, and how a sprite displays them. The format one tests load the sprite frames first and
 * then the animations that refer to them by name, while the format two file brings its own sheet.
 * Reference counts show who holds an animation or a frame, and the last test draws real frames and
 * reads pixels back. The cache is a singleton, so it is destroyed after each test to keep entries
 * from leaking into the next.
 */
#include "2d/Animation.h"
#include "2d/AnimationCache.h"
#include "2d/AnimationFrame.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "engine/2d/SpriteTestSupport.h"
#include "renderer/Texture2D.h"
#include "TestPaths.h"

using gx::Animation;
using gx::AnimationCache;
using gx::SpriteFrameCache;

class AnimationCacheTest : public SpriteGLTest {
protected:
    // The cache goes first, while what the base fixture set up is still there, and the base
    // teardown follows.
    void TearDown() override {
        AnimationCache::destroyInstance();
        SpriteGLTest::TearDown();
    }
    // Initialised when the fixture object is constructed, before SetUp runs. Since gtest builds a
    // new fixture for each test, the pointer is fetched anew after the previous TearDown destroyed
    // the instance.
    AnimationCache* cache = AnimationCache::getInstance();
};

TEST_F(AnimationCacheTest, FormatOneSkipsMissingFramesAndIncompleteAnimations) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("format1.plist");
    cache->addAnimationsWithFile("animations1.plist");
    Animation* walk = cache->getAnimation("walk");
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(walk->getFrames().size(), 3);
    // Frames keep their listed order, and the animation holds the very sprite frame object from
    // the frame cache, not a copy.
    EXPECT_EQ(walk->getFrames().at(1)->getSpriteFrame(),
              SpriteFrameCache::getInstance()->getSpriteFrameByName("green.png"));
    EXPECT_FLOAT_EQ(walk->getTotalDelayUnits(), 3.0f);
    // Three delay units lasting 0.3 seconds in all make 0.1 seconds a unit.
    EXPECT_FLOAT_EQ(walk->getDuration(), 0.3f);
    EXPECT_EQ(walk->getLoops(), 1u);
    EXPECT_EQ(cache->getAnimation("nodelay"), nullptr);
    EXPECT_EQ(cache->getAnimation("lost"), nullptr) << "no frame found";
}

TEST_F(AnimationCacheTest, FormatTwoLoadsItsSheetAndReadsUnitsNotificationsAndLoops) {
    cache->addAnimationsWithFile(VOSTEL_TEST_DATA "/sprites/animations2.plist");
    // The test never loads a sheet itself, so this frame can only have come in through the
    // animation file.
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("yellow.png"), nullptr);
    Animation* spin = cache->getAnimation("spin");
    ASSERT_NE(spin, nullptr);
    ASSERT_EQ(spin->getFrames().size(), 3);
    EXPECT_FLOAT_EQ(spin->getDuration(), 1.2f);
    EXPECT_EQ(spin->getLoops(), 1u);
    EXPECT_TRUE(spin->getRestoreOriginalFrame());
    // The notification values of a frame arrive as its user info; a frame without any, like the
    // next one, has an empty map.
    EXPECT_EQ(spin->getFrames().at(0)->getUserInfo().at("step").asInt(), 1);
    EXPECT_TRUE(spin->getFrames().at(1)->getUserInfo().empty());
    EXPECT_TRUE(spin->getFrames().at(1)->getSpriteFrame()->isRotated());
    // Unlike format one, where an animation with no frame found is dropped, format two stores it
    // with an empty frame list.
    Animation* never = cache->getAnimation("never");
    ASSERT_NE(never, nullptr) << "kept although its frames are missing";
    EXPECT_EQ(never->getLoops(), 0u);
    EXPECT_TRUE(never->getFrames().empty());

    // A name is replaced, and the old animation let go.
    Animation* replacement = Animation::create();
    // This extra reference keeps the old animation alive once the cache lets go, so its count can
    // still be read below; the release at the end balances it.
    spin->retain();
    const unsigned before = spin->getReferenceCount();
    cache->addAnimation(replacement, "spin");
    EXPECT_EQ(cache->getAnimation("spin"), replacement);
    EXPECT_EQ(spin->getReferenceCount(), before - 1);
    spin->release();
}

TEST_F(AnimationCacheTest, ClonesShareAnimationFramesButNotSpriteFrames) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("format1.plist");
    cache->addAnimationsWithFile("animations1.plist");
    Animation* walk = cache->getAnimation("walk");
    gx::AnimationFrame* first = walk->getFrames().at(0);
    const unsigned count = first->getReferenceCount();
    Animation* copy = walk->clone();
    EXPECT_EQ(copy->getFrames().at(0), first);
    // The clone's list holds one more reference to the same frame object, so changing a frame
    // through the copy would change the original too.
    EXPECT_EQ(first->getReferenceCount(), count + 1);
    EXPECT_FLOAT_EQ(copy->getDuration(), walk->getDuration());
    // Cloning a single frame goes deeper than cloning the animation: the new frame gets a sprite
    // frame of its own.
    EXPECT_NE(first->clone()->getSpriteFrame(), first->getSpriteFrame());

    Animation* built = Animation::create();
    // With no rectangle given, the frame covers the whole 64 x 64 picture.
    built->addSpriteFrameWithFile("sheet.png");
    ASSERT_EQ(built->getFrames().size(), 1);
    EXPECT_TRUE(built->getFrames().at(0)->getSpriteFrame()->getRect().equals(gx::Rect(0, 0, 64, 64)));
}

// A sprite steps through the cached animation one frame per fixed step, and each
// step's picture shows that frame's cell.
TEST_F(AnimationCacheTest, ASpriteShowsEachFrameOfACachedAnimation) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("format1.plist");
    cache->addAnimationsWithFile("animations1.plist");
    Animation* walk = cache->getAnimation("walk");
    gx::Scene* scene = gx::Scene::create();
    gx::Sprite* sprite = gx::Sprite::create("sheet.png");
    sprite->setScale(2.0f);
    // The same point is sampled after each draw, so it must stay within the sprite.
    sprite->setPosition(480, 320);
    scene->addChild(sprite);
    director->runWithScene(scene);

    // Red, green and blue for steps 0, 1 and 2, the order of the frames in the animation.
    const int expected[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        sprite->setDisplayFrameWithAnimationName("walk", step);
        EXPECT_TRUE(sprite->isFrameDisplayed(walk->getFrames().at(step)->getSpriteFrame()));
        director->drawScene();
        const host::Pixels frame = readPixels();
        EXPECT_TRUE(at(frame, 480, 320, expected[step][0], expected[step][1], expected[step][2]));
    }
    // Unknown names and indexes past the end change nothing.
    sprite->setDisplayFrameWithAnimationName("walk", 3);
    // Index 3 is one past the last of three frames, and no animation called "run" was loaded;
    // after both calls the frame of step 2 must still be showing.
    sprite->setDisplayFrameWithAnimationName("run", 0);
    EXPECT_TRUE(sprite->isFrameDisplayed(walk->getFrames().at(2)->getSpriteFrame()));
}
