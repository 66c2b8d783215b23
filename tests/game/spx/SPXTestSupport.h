#pragma once

// A running scene with the player's fixture files (tests/support/spx_writer.py --sprites) in a
// folder of its own, and a main-loop clock the test sets.

#include <cstdlib>
#include <string>

#include "TestPaths.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "engine/2d/SpriteTestSupport.h"
#include "event/EventDispatcher.h"
#include "game/spx/SPX_DataCache.h"
#include "game/spx/SPX_Sprite.h"
#include "scheduler/Scheduler.h"
#include "support/TempFolder.h"

class SPXSceneTest : public SceneGLTest {
protected:
    void SetUp() override {
        SceneGLTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::string command =
            "/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/support/spx_writer.py --sprites " + folder.path();
        ASSERT_EQ(std::system(command.c_str()), 0);
        // As while the game runs.
        director->getEventDispatcher()->setEnabled(true);
        // The scene enters, so that sprites added later are running at once.
        director->mainLoop(0);
    }
    void TearDown() override {
        if (scene != nullptr)
            scene->removeAllChildren();
        // Every sprite goes before the sets it counts itself a user of.
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        SPX_DataCache::purgeIdleData();
        SceneGLTest::TearDown();
    }

    // A running sprite showing the fixture, playing the action.
    SPX_Sprite* showing(const std::string& action, const std::string& file = "hero.spx") {
        SPX_Sprite* sprite = SPX_DataCache::createSprite(folder / file, false);
        scene->addChild(sprite);
        sprite->selectAction(action);
        // A timer's first pass only starts it.
        director->getScheduler()->update(0);
        return sprite;
    }
    // One scheduler pass at the given main-loop time.
    void step(int milliseconds, float dt = 0.016f) {
        gx::Director::setMainLoopTime(milliseconds);
        director->getScheduler()->update(dt);
    }

    testsupport::TempFolder folder{"spx-sprite"};
};
