/*
 * Drives the Director by hand, one mainLoop call per frame with a chosen time step, and checks
 * what a frame does and in which order. The observable results are the recorded events, the delta
 * time, the frame count, scheduler callbacks and the release of pooled objects. Pausing, stopping
 * and resuming change which of these steps run. The last test also crosses threads and the script
 * engine, where a frame is the point at which a node is finally let go.
 */
#include <sys/time.h>

#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <thread>

#include "2d/Scene.h"
#include "engine/director/DirectorTestSupport.h"
#include "base/AutoreleasePool.h"
#include "base/ScriptEngineHolder.h"
#include "scheduler/Scheduler.h"
#include "scripting/LuaEngine.h"

namespace {

// Reports its own destruction through a flag of the caller. It holds a reference, so the flag must
// outlive the object.
class Tracked : public gx::Ref {
public:
    explicit Tracked(bool& destroyed) : _destroyed(destroyed) {}
    ~Tracked() override { _destroyed = true; }

private:
    bool& _destroyed;
};

class DirectorLoop : public DirectorFixture {};

} // namespace

TEST_F(DirectorLoop, FrameRunsItsStepsInOrderAndSwitchesSceneAtTheNextFrame) {
    recordDirectorEvents();
    gx::Scene* scene = gx::Scene::create();
    director->runWithScene(scene);
    EXPECT_EQ(director->getRunningScene(), nullptr)
        << "a scene is switched in at the next frame, not at the call";

    director->mainLoop(0.02f);
    // The two scene events come after the update events and before the visit, so the switch
    // belongs to the drawing half of the frame. They are missing from the second frame because no
    // new scene is waiting.
    EXPECT_EQ(events, (Events{"director_before_update", "director_after_update", "director_before_draw",
                              "director_before_set_next_scene", "director_after_set_next_scene",
                              "director_after_visit", "director_after_draw"}));
    EXPECT_EQ(director->getRunningScene(), scene);
    EXPECT_TRUE(scene->isRunning());

    events.clear();
    director->mainLoop(0.02f);
    EXPECT_EQ(events, (Events{"director_before_update", "director_after_update", "director_before_draw",
                              "director_after_visit", "director_after_draw"}));
    EXPECT_EQ(director->getTotalFrames(), 2u);
}

TEST_F(DirectorLoop, DeltaTimeComesFromTheCallerIsNeverNegativeAndIsZeroAfterStartOrResume) {
    director->mainLoop(0.02f);
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.02f);
    // The frame rate is the inverse of the delta time: 1 / 0.02 is 50. A delta of 0 therefore
    // gives infinity, which the later checks expect.
    EXPECT_FLOAT_EQ(director->getFrameRate(), 50.0f);

    // A negative step is raised to 0, so time does not run backwards.
    director->mainLoop(-1.0f);
    EXPECT_EQ(director->getDeltaTime(), 0.0f);

    // Starting the animation zeroes the delta of one frame; the frame after it uses the caller's
    // value again.
    director->startAnimation();
    director->mainLoop(0.02f);
    EXPECT_EQ(director->getDeltaTime(), 0.0f);
    EXPECT_TRUE(std::isinf(director->getFrameRate()));
    director->mainLoop(0.02f);
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.02f);

    director->pause(); // a new interval restarts the animation
    director->mainLoop(0.5f);
    EXPECT_EQ(director->getDeltaTime(), 0.0f);
    director->mainLoop(0.5f);
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.5f);
    director->resume();
    director->mainLoop(0.5f);
    EXPECT_EQ(director->getDeltaTime(), 0.0f)
        << "whatever time passed, the first frame after resume has dt 0";
    EXPECT_TRUE(std::isinf(director->getFrameRate()));
}

TEST_F(DirectorLoop, PausedFramesDrawWithoutUpdatingTheScheduler) {
    recordDirectorEvents();
    std::vector<float> updates;
    int target = 0;
    // The address of target serves as the key for this callback, the same one that
    // unscheduleUpdate takes at the end.
    director->getScheduler()->schedulePerFrame([&updates](float dt) { updates.push_back(dt); }, &target, 0,
                                               false);

    director->mainLoop(0.03f);
    EXPECT_EQ(updates, (std::vector<float>{0.03f}));

    director->pause();
    events.clear();
    director->mainLoop(0.03f);
    // Still one entry: the callback was not run by the paused frame, though that frame is counted
    // in the total below.
    EXPECT_EQ(updates.size(), 1u);
    EXPECT_EQ(events, (Events{"director_before_draw", "director_after_draw"}));
    EXPECT_EQ(director->getTotalFrames(), 2u);
    // The callback writes to the local vector, so it has to be removed before the vector goes
    // away.
    director->getScheduler()->unscheduleUpdate(&target);
}

TEST_F(DirectorLoop, StoppedAnimationSkipsDrawingAndThePoolUntilStartedAgain) {
    recordDirectorEvents();
    bool destroyed = false;
    (new Tracked(destroyed))->autorelease();

    director->stopAnimation();
    // Stopping makes the director invalid at once, without waiting for a frame.
    EXPECT_FALSE(director->isValid());
    director->mainLoop(0.02f);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(director->getTotalFrames(), 0u);
    EXPECT_FALSE(destroyed) << "the autorelease pool is cleared only after a drawn frame";

    director->startAnimation();
    director->mainLoop(0.02f);
    EXPECT_EQ(director->getTotalFrames(), 1u);
    EXPECT_TRUE(destroyed);
}

TEST_F(DirectorLoop, MainLoopTimeIsTheWallClockInWrappedMilliseconds) {
    timeval before;
    gettimeofday(&before, nullptr);
    director->mainLoop(0.02f);
    // Seconds times 1000 no longer fit 32 bits, so this product wraps, just as the stored value
    // does.
    std::uint32_t expected =
        static_cast<std::uint32_t>(before.tv_sec) * 1000u + static_cast<std::uint32_t>(before.tv_usec / 1000);
    std::uint32_t stored = static_cast<std::uint32_t>(director->getMainLoopTime());
    // Unsigned difference: right across the wrap too.
    EXPECT_LT(stored - expected, 1000u);
}

TEST_F(DirectorLoop, SkipAdvisorAlternatesAndSkipsLessOnceTheRateStaysLow) {
    director->mainLoop(1.0f / 60);
    // Runs on to the first false answer, so that the recorded pattern starts at a known point of
    // the cycle.
    while (director->checkSkipRender()) {
    }
    std::vector<bool> answers;
    for (int i = 0; i < 4; ++i)
        answers.push_back(director->checkSkipRender());
    EXPECT_EQ(answers, (std::vector<bool>{true, false, true, false}));

    director->mainLoop(0.1f); // 10 frames a second
    // The new rate has to last for a while before the pattern changes; these calls let that time
    // pass. Afterwards false comes at every third call, not every second.
    for (int i = 0; i < 60; ++i)
        director->checkSkipRender();
    while (director->checkSkipRender()) {
    }
    answers.clear();
    for (int i = 0; i < 6; ++i)
        answers.push_back(director->checkSkipRender());
    EXPECT_EQ(answers, (std::vector<bool>{true, true, false, true, true, false}));
}

TEST_F(DirectorLoop, PauseTwiceThenResumeRestoresTheIntervalOfTheFirstPause) {
    director->setAnimationInterval(1.0f / 30);
    director->pause();
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 0.25f);
    // The second pause must not store the paused interval 0.25 as the one to restore, or resume
    // would leave the loop at four frames a second.
    director->pause();
    director->resume();
    EXPECT_FALSE(director->isPaused());
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 30);
}

// A node a script holds that a loader thread lets go stays usable until the next frame lets
// it go on the main thread, where its script value is cut: the script then finds it gone,
// never freed memory.
TEST_F(DirectorLoop, ANodeAScriptHoldsLetGoOnALoaderThreadReadsAsGoneAfterTheNextFrame) {
    gx::LuaEngine* engine = gx::LuaEngine::getInstance();
    gx::ScriptEngineHolder::getInstance()->setScriptEngine(engine);
    lua_State* state = engine->getLuaStack()->getLuaState();
    // Runs a piece of Lua and returns its error text, or an empty string on success. The text is
    // copied before the stack is cleared, since Lua may collect the string once it is off the
    // stack.
    const auto errorOf = [state](const char* code) {
        std::string error = luaL_dostring(state, code) == 0 ? "" : lua_tostring(state, -1);
        lua_settop(state, 0);
        return error;
    };
    auto* node = new gx::Node();
    ASSERT_TRUE(node->init());
    node->setTag(7);
    engine->getLuaStack()->pushObject(node, "gx.Node");
    lua_setglobal(state, "held");
    // join makes sure the release has happened before the script touches the node, so the next
    // check really tests the time between release and frame.
    std::thread([node] { node->release(); }).join();
    EXPECT_EQ(errorOf("assert(held:getTag() == 7)"), "");

    director->mainLoop(0.02f);
    // The global still exists, but its link to the node has been cut, so the call ends in a Lua
    // error naming the function and type.
    EXPECT_EQ(errorOf("held:getTag()"),
              "invalid 'cobj' in function 'lua_gx_Node_getTag': gx.Node:getTag called on a freed gx.Node, "
              "which is gone ([string \"held:getTag()\"]:1)");
    // The holder outlives this test, so the engine is taken out again for those that follow.
    gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
}
