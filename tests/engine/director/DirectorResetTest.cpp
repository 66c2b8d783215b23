#include <cstdio>
#include <cstdlib>

#include "2d/Scene.h"
#include "engine/director/DirectorTestSupport.h"
#include "base/RefTracker.h"
#include "base/ScriptEngineHolder.h"
#include "scheduler/Scheduler.h"
#include "support/ReusedAddress.h"

namespace {

// A GL view without a surface that counts what the Director asks of it.
class CountingView : public gx::GLView {
public:
    void end() override {
        ++ends;
        release();
    }
    bool isOpenGLReady() override { return true; }
    void setIMEKeyboardState(bool) override {}
    void swapBuffers() override { ++swaps; }
    int ends = 0;
    int swaps = 0;
};

class RecordingScriptEngine : public gx::ScriptEngineProtocol {
public:
    explicit RecordingScriptEngine(std::vector<int>& kinds) : _kinds(kinds) {}
    int sendEvent(gx::ScriptEvent& event) override {
        _kinds.push_back(event.type);
        return 0;
    }

private:
    std::vector<int>& _kinds;
};

class DirectorReset : public DirectorFixture {};

} // namespace

// Without the fixture: the death-test children end before any clean-up could run.
TEST(DirectorEnd, IsServedAtTheNextPassAndEndsTheProcessWithStatusZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            gx::Director* director = gx::Director::getInstance();
            director->end();
            std::fputs("still running\n", stderr);
            director->mainLoop(0.02f);
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "still running");
    // Served while the animation is stopped too.
    EXPECT_EXIT(
        {
            gx::Director* director = gx::Director::getInstance();
            director->stopAnimation();
            director->end();
            director->mainLoop(0.02f);
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(DirectorReset, EmptyPurificationChangesNothing) {
    director->runPurification(nullptr);
    director->mainLoop(0.02f);
    EXPECT_EQ(gx::Director::getInstance(), director);
    EXPECT_EQ(director->getTotalFrames(), 1u);
}

// A Director asked to take the remembered view back after that view was freed takes none.
TEST_F(DirectorReset, AFreedViewIsNotTakenBack) {
    CountingView* view = new CountingView();
    director->setOpenGLView(view);
    view->release();
    destroyDirector();
    director = gx::Director::getInstance();
    director->setOpenGLView(nullptr);
    EXPECT_EQ(director->getOpenGLView(), nullptr);
}

// Nor another object made since at its address, which the tracker knows too (while a run
// records statistics it tracks every object).
TEST_F(DirectorReset, AnotherObjectAtAFreedViewsAddressIsNotTakenBack) {
    auto* view = new testsupport::AtReusedAddress<CountingView>();
    director->setOpenGLView(view);
    view->release();
    destroyDirector();
    auto* stranger = new testsupport::AtReusedAddress<gx::Ref>();
    ASSERT_EQ(static_cast<void*>(stranger), testsupport::ReusedAddress::address());
    gx::RefTracker::track(stranger);
    director = gx::Director::getInstance();
    director->setOpenGLView(nullptr);
    EXPECT_EQ(director->getOpenGLView(), nullptr);
    stranger->release();
}

TEST_F(DirectorReset, PurificationKeepsTheViewAndRunsTheCallbackOnceOnANewDirector) {
    CountingView* view = new CountingView();
    director->setOpenGLView(view);
    view->release(); // the Director's reference is the one left
    recordDirectorEvents();

    int callbacks = 0;
    gx::GLView* restoredView = nullptr;
    director->runPurification([&] {
        ++callbacks;
        gx::Director* fresh = gx::Director::getInstance();
        fresh->setOpenGLView(nullptr);
        restoredView = fresh->getOpenGLView();
    });
    director->mainLoop(0.02f);

    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(events, (Events{"director_reset"}));
    EXPECT_EQ(view->ends, 0) << "a soft restart keeps the view alive";
    EXPECT_EQ(restoredView, view) << "the new Director takes the remembered view back";

    director = gx::Director::getInstance();
    director->mainLoop(0.02f);
    director->mainLoop(0.02f);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(director->getTotalFrames(), 2u);
    EXPECT_EQ(view->swaps, 2);
    // The destroyed Director's reference stayed with the view so that it survived; the
    // process would keep the view to its end, this test lets it go.
    EXPECT_EQ(view->getReferenceCount(), 2u);
    view->release();
}

TEST_F(DirectorReset, RestartKeepsTheDirectorResetsItAndStartsItAgain) {
    std::vector<int> scriptEvents;
    gx::ScriptEngineHolder::getInstance()->setScriptEngine(new RecordingScriptEngine(scriptEvents));
    gx::Scene* scene = gx::Scene::create();
    scene->retain();
    director->runWithScene(scene);
    director->mainLoop(0.02f);
    ASSERT_TRUE(scene->isRunning());

    gx::Scheduler* scheduler = director->getScheduler();
    int target = 0;
    int updates = 0;
    scheduler->schedulePerFrame([&updates](float) { ++updates; }, &target, 0, false);
    recordDirectorEvents();

    director->stopAnimation(); // served while stopped too
    director->restart();
    director->mainLoop(0.02f);
    EXPECT_EQ(events, (Events{"director_reset"}));
    EXPECT_EQ(gx::Director::getInstance(), director);
    EXPECT_EQ(director->getScheduler(), scheduler);
    EXPECT_FALSE(scene->isRunning());
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_TRUE(director->isValid());
    EXPECT_EQ(scriptEvents, (std::vector<int>{gx::kRestartGame}));
    EXPECT_EQ(director->getTotalFrames(), 1u) << "the restart pass draws nothing";

    director->mainLoop(0.02f);
    EXPECT_EQ(director->getTotalFrames(), 2u);
    EXPECT_EQ(director->getDeltaTime(), 0.0f);
    EXPECT_EQ(updates, 0) << "the reset unscheduled everything";
    scene->release();
    gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
}

// A "director_reset" listener that chooses a scene: the scene goes with the stack the reset
// empties, and the Director restarted in place switches to no freed scene.
TEST_F(DirectorReset, ASceneChosenByAResetListenerGoesWithTheStack) {
    struct Case {
        const char* name;
        void (gx::Director::*choose)(gx::Scene*);
    };
    const Case cases[] = {{"run", &gx::Director::runWithScene},
                          {"push", &gx::Director::pushScene},
                          {"replace", &gx::Director::replaceScene}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        director->runWithScene(gx::Scene::create());
        director->mainLoop(0.02f);
        gx::Director* const restarted = director;
        const auto choose = c.choose;
        director->getEventDispatcher()->addCustomEventListener(
            gx::Director::EVENT_RESET,
            [restarted, choose](gx::EventCustom*) { (restarted->*choose)(gx::Scene::create()); });
        director->restart();
        director->mainLoop(0.02f);
        director->mainLoop(0.02f);
        EXPECT_EQ(director->getRunningScene(), nullptr);
    }
}
