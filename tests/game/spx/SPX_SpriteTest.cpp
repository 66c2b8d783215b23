// The SPX player: its frame clock, handlers, touches, loading and the missing-file road.

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SPXTestSupport.h"
#include "base/AutoreleasePool.h"
#include "engine/io/ZipTestSupport.h"
#include "event/EventTouch.h"
#include "event/Touch.h"
#include "game/spx/SPX_AnimationData.h"
#include "game/spx/SPX_FrameNode.h"
#include "io/FileUtils.h"
#include "io/ResourceManager.h"

namespace {

using SPX_SpriteTest = SPXSceneTest;

// Each row gives a new sprite these settings and walks it through its steps. A frame is left once
// the elapsed main-loop time multiplied by the speed reaches its delay, so speed 2 ends a 100 ms
// frame after 50 ms, at 1050.
struct TimingCase {
    const char* name;
    float speed;
    unsigned int interval;
    // Added to the frame's own delay, and a sum below 0 counts as 0: 100 + 50 puts the change at
    // 1150, while 100 - 300 lets the very first pass move on.
    int extraDelay;
    // (main-loop time, frame index after the pass at that time)
    std::vector<std::pair<int, int>> steps;
};

// "walk" plays three frames of 100 ms each.
const TimingCase kTimings[] = {
    {"speed 1", 1, 0, 0, {{1000, 0}, {1099, 0}, {1100, 1}, {1199, 1}, {1200, 2}, {1300, 0}}},
    {"speed 2", 2, 0, 0, {{1000, 0}, {1049, 0}, {1050, 1}, {1100, 2}}},
    {"speed 0 never reaches a delay", 0, 0, 0, {{1000, 0}, {5000, 0}}},
    {"speed 0 with delay 0 moves on every pass", 0, 0, -100, {{1000, 1}, {1000, 2}, {1001, 0}}},
    {"interval", 1, 150, 0, {{1000, 0}, {1100, 0}, {1149, 0}, {1150, 1}, {1200, 1}, {1300, 2}}},
    {"extra delay", 1, 0, 50, {{1000, 0}, {1100, 0}, {1149, 0}, {1150, 1}}},
    {"negative total delay counts as 0", 1, 0, -300, {{1000, 1}, {1001, 2}, {1002, 0}}},
};

// The pass at 1000 sets the starting time, so a frame of 100 ms is left at 1100. With a total
// delay of 0 the condition holds at that first pass already, even at speed 0, where two passes at
// the same time 1000 move on two frames.
TEST_F(SPX_SpriteTest, FramesAdvanceOnTheMainLoopClock) {
    for (const TimingCase& timing : kTimings) {
        SPX_Sprite* sprite = showing("walk");
        sprite->setSpeedScale(timing.speed);
        sprite->setUpdateInterval(timing.interval);
        sprite->setExtraFrameDelay(timing.extraDelay);
        for (const auto& [time, frame] : timing.steps) {
            step(time);
            EXPECT_EQ(sprite->getFrameIndex(), frame) << timing.name << " at " << time;
        }
        sprite->removeFromParent();
    }
    SPX_Sprite* sprite = showing("walk");
    sprite->setSpeedScale(-2);
    EXPECT_EQ(sprite->getSpeedScale(), 0);
}

TEST_F(SPX_SpriteTest, SelectingTheCurrentActionRestartsNothing) {
    SPX_Sprite* sprite = showing("walk");
    step(1000);
    step(1100);
    ASSERT_EQ(sprite->getFrameIndex(), 1);
    // The start frame counts only when the action really changes: "walk" is already current, so
    // the 2 is ignored and frame 1 stays.
    sprite->selectAction("walk", 2);
    EXPECT_EQ(sprite->getFrameIndex(), 1);
    sprite->selectAction("t1", 5); // past the end of three frames
    EXPECT_EQ(sprite->getFrameIndex(), 0);
    EXPECT_EQ(sprite->getTransform(), 1);
    EXPECT_TRUE(sprite->getFlipX() && sprite->getFlipY());
    sprite->selectAction("t2", 2);
    EXPECT_EQ(sprite->getFrameIndex(), 2);
    EXPECT_EQ(sprite->getActionName(-1), "t2");
    sprite->selectAction("nothing", 1);
    EXPECT_EQ(sprite->getActionName(-1), "t2");
    EXPECT_EQ(sprite->getFrameCount(), 3);
}

// A frame handler fires when its frame is left, not when it is shown. Passes 1000 and 1001 move
// the index from 0 to 2 without a call; pass 1002 leaves frame 2, wraps to 0 and calls the three
// matching handlers, which are given frame 2 and not the new index.
TEST_F(SPX_SpriteTest, TheEndOfAnActionCallsTheFrameThenTheActionThenTheAnyActionHandler) {
    SPX_Sprite* sprite = showing("walk");
    sprite->setExtraFrameDelay(-1000); // one frame per pass
    std::vector<std::string> calls;
    const auto record = [&calls](const char* key) {
        return [&calls, key](SPX_Sprite*, const std::string& action, int frame) {
            calls.push_back(std::string(key) + " " + action + " " + std::to_string(frame));
        };
    };
    sprite->addFrameEventHandler(record("frame2"), "walk", 2);
    sprite->addFrameEventHandler(record("end"), "walk", -1);
    sprite->addFrameEventHandler(record("any"), "", -1);
    sprite->addFrameEventHandler(record("other"), "t0", -1);
    std::vector<float> seconds;
    sprite->addEachFrameEventHandler([&seconds](SPX_Sprite*, float s) { seconds.push_back(s); });

    // The second argument is the pass's length in seconds. The change at 1000 reports 0 although
    // its pass brings 0.25, and the change at 1001 reports that 0.25 instead of its own 0.5.
    step(1000, 0.25f);
    step(1001, 0.5f);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(sprite->isActionEnded());
    step(1002);
    EXPECT_EQ(calls, (std::vector<std::string>{"frame2 walk 2", "end walk 2", "any walk 2"}));
    EXPECT_TRUE(sprite->isActionEnded());
    EXPECT_EQ(sprite->getFrameIndex(), 0);
    // The handlers stay for the next round.
    step(1003);
    EXPECT_FALSE(sprite->isActionEnded());
    step(1004);
    step(1005);
    EXPECT_EQ(calls.size(), 6u);
    // 0 at the first change; then the time of the pass that made the previous change.
    ASSERT_GE(seconds.size(), 2u);
    EXPECT_EQ(seconds[0], 0);
    EXPECT_EQ(seconds[1], 0.25f);

    sprite->removeFrameEventHandler("", -1);
    calls.clear();
    step(1006);
    step(1007);
    step(1008);
    EXPECT_EQ(calls, (std::vector<std::string>{"frame2 walk 2", "end walk 2"}));
}

TEST_F(SPX_SpriteTest, PlayStopAndFramesOfTheAction) {
    SPX_Sprite* sprite = showing("walk");
    sprite->stop();
    sprite->stop();
    step(1000);
    step(2000);
    EXPECT_EQ(sprite->getFrameIndex(), 0);
    // Calling play on a sprite that already plays must not send it back to frame 0. The
    // zero-length update takes up the timer's starting call, so the pass at 3000 starts the frame
    // clock and the one at 3100 leaves frame 2 and wraps to 0.
    sprite->playFromFrame(2);
    sprite->play();
    director->getScheduler()->update(0); // starts the new timer
    step(3000);
    step(3100);
    EXPECT_EQ(sprite->getFrameIndex(), 0) << "left frame 2 after its 100 ms";
    sprite->stopAtFrame(1);
    EXPECT_EQ(sprite->getFrameIndex(), 1);
    ASSERT_NE(sprite->getFrameNode(), nullptr);
    EXPECT_EQ(sprite->getFrameNode()->getFrame(), &sprite->getAnimationData()->frames[1]);
    // An index past the end is refused and the old one kept, whereas selectAction falls back to
    // frame 0.
    sprite->setFrameIndex(7);
    EXPECT_EQ(sprite->getFrameIndex(), 1);
}

TEST_F(SPX_SpriteTest, QueriesFollowTheActionAndTheData) {
    SPX_Sprite* sprite = showing("walk");
    EXPECT_EQ(sprite->getSource(), folder / "hero.spx");
    EXPECT_TRUE(sprite->getActionRect("").equals(gx::Rect(-16, 0, 32, 32)));
    EXPECT_TRUE(sprite->getActionRect("t3").equals(gx::Rect(-16, 0, 32, 32)));
    EXPECT_TRUE(sprite->getActionRect("none").equals(gx::Rect()));
    // Size and anchor agree with the action's rectangle: x -16 in a width of 32 gives 16 / 32 =
    // 0.5, and y 0 gives 0, so the rectangle's origin falls on the node's position.
    EXPECT_TRUE(sprite->getContentSize().equals(gx::Size(32, 32)));
    EXPECT_TRUE(sprite->getAnchorPoint().equals(gx::Vec2(0.5f, 0)));
    sprite->setScale(2);
    EXPECT_TRUE(sprite->getFrameSize().equals(gx::Size(64, 64)));
    EXPECT_TRUE(sprite->getFrameSize(true).equals(gx::Size(32, 32)));
    EXPECT_EQ(sprite->getMaxFrameHeight(true), 48);
    EXPECT_EQ(sprite->getMaxFrameHeight(), 96);
    EXPECT_TRUE(sprite->getActionKeyPoint("head").equals(gx::Vec2(2, -30)));
    // This query has a side effect: naming t0 makes it the current action, so the checks below and
    // the clone see t0 and no longer walk.
    EXPECT_TRUE(sprite->getActionKeyPoint("head", "t0").equals(gx::Vec2(0, 0)));
    EXPECT_EQ(sprite->getActionName(-1), "t0") << "the named action became current";
    EXPECT_EQ(sprite->getFrameIndex(), 0);
    EXPECT_EQ(sprite->getActionIndex("t0"), 0);

    SPX_Sprite* copy = sprite->clone();
    EXPECT_EQ(copy->getAnimationData(), sprite->getAnimationData());
    EXPECT_EQ(copy->getActionName(-1), "t0");

    SPX_Sprite* empty = SPX_DataCache::createSprite();
    EXPECT_EQ(empty->getSource(), "");
    empty->setTouchSize(gx::Size(5, 6));
    EXPECT_TRUE(empty->getFrameSize().equals(gx::Size(5, 6)));
    EXPECT_EQ(empty->getFrameCount(), 0);
    EXPECT_EQ(empty->getActionName(0), "");
    EXPECT_EQ(empty->createFrameNode(), nullptr);
}

// Touches through the event dispatcher, at points of the scene.
class SPX_SpriteTouchTest : public SPXSceneTest {
protected:
    // Points are given in scene coordinates, but a Touch takes view coordinates, hence the
    // conversion. The event holds a pointer to the local Touch, so neither may be kept after the
    // dispatch.
    void touch(gx::EventTouch::EventCode code, float x, float y) {
        gx::Touch point;
        const gx::Vec2 view = director->convertToUI(gx::Vec2(x, y));
        point.setTouchInfo(0, view.x, view.y);
        gx::EventTouch event;
        event.setEventCode(code);
        event.getTouches().push_back(&point);
        director->getEventDispatcher()->dispatchEvent(&event);
    }
    // The x in the log is rounded because it has gone through a coordinate conversion as a float.
    // The pass at the end is needed because touches are tested against the frame on show.
    SPX_Sprite* touchable(const std::string& action) {
        SPX_Sprite* sprite = showing(action);
        sprite->setPosition(480, 320);
        sprite->setTouchEnabled(true);
        sprite->addTouchEventHandler([this](SPX_Sprite*, const gx::Vec2& at, const std::string& phase) {
            calls.push_back(phase + " " + std::to_string(std::lround(at.x)));
        });
        sprite->addClickEventHandler([this](SPX_Sprite*) { calls.push_back("click"); });
        director->mainLoop(0); // shows the first frame
        return sprite;
    }

    std::vector<std::string> calls;
};

using Code = gx::EventTouch::EventCode;

// Frame 0 spans 464..496 x 320..352 on the screen and is hit only on its left half; mirrored
// (transform 2) only on its right half.
TEST_F(SPX_SpriteTouchTest, OnlyTouchesOnTheCollisionRectanglesCount) {
    SPX_Sprite* sprite = touchable("t0");
    ASSERT_TRUE(sprite->getFrameNode()->getFrame() != nullptr);
    touch(Code::BEGAN, 490, 330);
    touch(Code::ENDED, 490, 330);
    EXPECT_TRUE(calls.empty()) << "outside the rectangles";
    // 470 lies in the left half and begins a touch. Its end at 490 falls on the half that is not
    // hit, so neither a click nor an ended call is logged.
    touch(Code::BEGAN, 470, 330);
    touch(Code::MOVED, 471, 330);
    touch(Code::ENDED, 490, 330);
    EXPECT_EQ(calls, (std::vector<std::string>{"began 470", "moved 471"})) << "ended outside: no click";
    calls.clear();
    touch(Code::BEGAN, 470, 350);
    // The click is reported before the ended call and survives a small move, here from 470 to 472;
    // a cancelled touch gives no click.
    touch(Code::ENDED, 472, 340);
    touch(Code::BEGAN, 470, 340);
    touch(Code::CANCELLED, 470, 340);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"began 470", "click", "ended 472", "began 470", "cancelled 470"}));

    calls.clear();
    sprite->selectAction("t2");
    director->mainLoop(0);
    touch(Code::BEGAN, 470, 330);
    touch(Code::BEGAN, 490, 330);
    touch(Code::ENDED, 491, 331);
    EXPECT_EQ(calls, (std::vector<std::string>{"began 490", "click", "ended 491"}));

    calls.clear();
    sprite->setTouchEnabled(false);
    touch(Code::BEGAN, 490, 330);
    sprite->setTouchEnabled(true);
    sprite->getParent()->setVisible(false);
    touch(Code::BEGAN, 490, 330);
    EXPECT_TRUE(calls.empty());
}

TEST_F(SPX_SpriteTest, LoadedHandlersFireAtTheSecondVisitAfterShowing) {
    // Handlers added after a load without waiting are still called, because the calls are held
    // back until the second pass in the scene. They come once: the third pass adds nothing.
    SPX_Sprite* sprite = SPX_DataCache::createSprite(folder / "hero.spx", false);
    std::vector<std::string> calls;
    sprite->addLoadedDataEventHandler([&calls](SPX_Sprite*) { calls.push_back("data"); });
    sprite->addLoadedImageEventHandler([&calls](SPX_Sprite*) { calls.push_back("image"); });
    scene->addChild(sprite);
    director->mainLoop(0);
    EXPECT_TRUE(calls.empty());
    director->mainLoop(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"data", "image"}));
    director->mainLoop(0);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(SPX_SpriteTest, AsynchronousLoadingKeepsTheOldSetUntilTheImagesAreIn) {
    SPX_Sprite* first = SPX_DataCache::createSprite(folder / "hero.spx");
    SPX_Sprite* second = SPX_DataCache::createSprite(folder / "hero_copy.spx");
    // One that goes while it waits hears nothing afterwards.
    SPX_Sprite* gone = SPX_DataCache::createSprite(folder / "hero.spx");
    EXPECT_TRUE(gone->isWaitingForImages());
    // These two sprites must survive the clearing of the pool, so they are retained. The third is
    // not, and is destroyed while its load is still under way.
    first->retain();
    second->retain();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_TRUE(first->isWaitingForImages());
    EXPECT_TRUE(second->isWaitingForImages());
    EXPECT_EQ(first->getSource(), "");
    // Loading finishes through the scheduler, so the loop has to keep updating it. 500 rounds with
    // sleeps of 2 ms allow at least a second, after which the checks fail instead of the test
    // hanging.
    for (int i = 0; i < 500 && (first->isWaitingForImages() || second->isWaitingForImages()); ++i) {
        director->getScheduler()->update(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(first->getSource(), folder / "hero.spx");
    EXPECT_EQ(second->getSource(), folder / "hero_copy.spx");
    EXPECT_EQ(first->getActionName(-1), "t0");
    first->release();
    second->release();
}

TEST_F(SPX_SpriteTest, PurgingKeepsTheEmptySetAndTheSetsInUse) {
    SPX_Sprite* kept = showing("walk");
    SPX_Sprite* moved = showing("walk", "hero_copy.spx");
    SPX_AnimationData* shared = kept->getAnimationData();
    // The count is one above the number of sprites using the set: 2 with one sprite, 3 once moved
    // has switched over, and 2 again when kept is destroyed.
    EXPECT_EQ(shared->useCount, 2);
    moved->loadSource(folder / "hero.spx", false);
    EXPECT_EQ(shared->useCount, 3);
    SPX_DataCache::purgeIdleData();
    EXPECT_EQ(SPX_DataCache::findData(folder / "hero_copy.spx"), nullptr);
    EXPECT_EQ(SPX_DataCache::findData(folder / "hero.spx"), shared);
    ASSERT_NE(SPX_DataCache::findData(""), nullptr);
    kept->removeFromParent();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(shared->useCount, 2);
}

// A listed file that is not on the device yet.
class SPX_SpriteMissingTest : public SPXSceneTest {
protected:
    // A fatal failure in the base SetUp returns from that function alone, so it is checked here
    // before the folder is used. The list names late.spx while the folder has no such file, and
    // this is what makes a sprite ask for a download.
    void SetUp() override {
        SPXSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        gx::FileUtils::getInstance()->setSearchPaths({folder.slashed()});
        ziptest::writeFile(folder / "list.in", "late.spx,0,0\n");
        ASSERT_TRUE(ziptest::runTool("reslist", {"gamefiles", folder / "list.in", folder / "game.list"}));
        resources = gx::ResourceManager::getInstance();
        resources->updateGameFileList(folder / "game.list");
        resources->addDownloadResEventHandler([this](const std::string& name) { requested.push_back(name); });
    }
    // Asks for the instance again instead of using the member, which is null after the test that
    // destroys the manager. The base part goes last.
    void TearDown() override {
        gx::ResourceManager::getInstance()->updateGameFileList(""); // the list outlives the instance
        gx::ResourceManager::destroyInstance();
        SPXSceneTest::TearDown();
    }

    gx::ResourceManager* resources = nullptr;
    std::vector<std::string> requested;
};

TEST_F(SPX_SpriteMissingTest, ShowsTheDefaultUntilTheFileArrives) {
    resources->setDefaultSPXSprite(folder / "hero.spx");
    SPX_Sprite* sprite = SPX_DataCache::createSprite("late.spx");
    scene->addChild(sprite);
    EXPECT_EQ(requested, std::vector<std::string>{"late.spx"});
    EXPECT_EQ(sprite->getSource(), folder / "hero.spx");
    EXPECT_TRUE(sprite->isWaitingForDownload());

    // Another sprite of the same file asks nothing more; the default is used up.
    SPX_Sprite* other = SPX_DataCache::createSprite("late.spx");
    EXPECT_EQ(requested.size(), 1u);
    EXPECT_EQ(other->getSource(), "");
    EXPECT_TRUE(other->isWaitingForDownload());

    resources->finishMissingRes("other.spx");
    EXPECT_TRUE(sprite->isWaitingForDownload());
    // The file has to be stored under the name from getNewFilename, and remembered lookups
    // dropped, before the manager is told: finishMissingRes loads it at once, as the checks that
    // follow run no further pass.
    std::filesystem::copy_file(folder / "hero_copy.spx",
                               folder / gx::FileUtils::getInstance()->getNewFilename("late.spx"));
    gx::FileUtils::getInstance()->purgeCachedEntries();
    resources->finishMissingRes("late.spx");
    for (SPX_Sprite* s : {sprite, other}) {
        EXPECT_FALSE(s->isWaitingForDownload());
        EXPECT_EQ(s->getSource(), "late.spx");
        EXPECT_EQ(s->getActionName(-1), "t0");
    }
    EXPECT_EQ(SPX_DataCache::findData("late.spx")->useCount, 3);
}

TEST_F(SPX_SpriteMissingTest, ASpriteThatGoesWhileWaitingHearsNothing) {
    {
        SPX_Sprite* sprite = SPX_DataCache::createSprite("late.spx");
        EXPECT_TRUE(sprite->isWaitingForDownload());
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    }
    std::filesystem::copy_file(folder / "hero.spx",
                               folder / gx::FileUtils::getInstance()->getNewFilename("late.spx"));
    gx::FileUtils::getInstance()->purgeCachedEntries();
    resources->finishMissingRes("late.spx");
    // The file is there by now, so a set found here would mean that the download had still been
    // loaded for the destroyed sprite.
    EXPECT_EQ(SPX_DataCache::findData("late.spx"), nullptr);
}

// The download handler purges the game, which ends the resource manager: the sprite goes on
// with the manager made afresh, whose default is unset.
TEST_F(SPX_SpriteMissingTest, AHandlerThatPurgesTheGameLeavesTheSpriteWaiting) {
    resources->setDefaultSPXSprite(folder / "hero.spx");
    // This runs inside createSprite, so the manager goes in the middle of that call. The handler
    // from SetUp logs the name too; the single entry expected below shows that only one of them
    // ran.
    resources->addDownloadResEventHandler([this](const std::string& name) {
        requested.push_back(name);
        gx::ResourceManager::destroyInstance();
    });
    // Cleared beforehand, because the object it points to is destroyed during the next call.
    resources = nullptr;
    SPX_Sprite* sprite = SPX_DataCache::createSprite("late.spx");
    EXPECT_EQ(requested, std::vector<std::string>{"late.spx"});
    EXPECT_EQ(sprite->getSource(), "") << "the default went with the purged manager";
    EXPECT_TRUE(sprite->isWaitingForDownload());
}

} // namespace
