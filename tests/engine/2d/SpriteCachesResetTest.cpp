#include "2d/AnimationCache.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/AutoreleasePool.h"
#include "engine/2d/SpriteTestSupport.h"

class SpriteCachesResetTest : public SpriteGLTest {};

// A restart starts the frame and animation caches afresh.
TEST_F(SpriteCachesResetTest, RestartEmptiesTheFrameAndAnimationCaches) {
    gx::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("format2.plist");
    gx::AnimationCache::getInstance()->addAnimationsWithFile("animations1.plist");
    ASSERT_NE(gx::SpriteFrameCache::getInstance()->getSpriteFrameByName("red.png"), nullptr);
    ASSERT_NE(gx::AnimationCache::getInstance()->getAnimation("walk"), nullptr);
    director->restart();
    director->mainLoop(0.02f);
    EXPECT_EQ(gx::SpriteFrameCache::getInstance()->getSpriteFrameByName("red.png"), nullptr);
    EXPECT_EQ(gx::AnimationCache::getInstance()->getAnimation("walk"), nullptr);
}

// Purging cached data drops the frames nothing else holds and keeps those in use.
TEST_F(SpriteCachesResetTest, PurgeKeepsOnlyFramesInUse) {
    auto* cache = gx::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("format2.plist");
    gx::Sprite* sprite = gx::Sprite::createWithSpriteFrameName("blue.png");
    ASSERT_NE(sprite, nullptr);
    sprite->retain();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear(); // as at a frame's end
    director->purgeCachedData();
    EXPECT_EQ(cache->getSpriteFrameByName("red.png"), nullptr);
    EXPECT_NE(cache->getSpriteFrameByName("blue.png"), nullptr);
    sprite->release();
}
