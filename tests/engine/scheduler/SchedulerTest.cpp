#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "2d/Node.h"
#include "base/AutoreleasePool.h"
#include "base/ScriptEngineHolder.h"
#include "base/SizeCaps.h"
#include "scheduler/Scheduler.h"
#include "scheduler/SchedulerFunctionQueue.h"

using gx::Scheduler;

namespace {

struct Trigger {
    int frame;
    float arg;
    bool operator==(const Trigger& o) const { return frame == o.frame && arg == o.arg; }
};

std::ostream& operator<<(std::ostream& os, const Trigger& t) {
    return os << "{frame " << t.frame << ", arg " << t.arg << "}";
}

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { scheduler = new Scheduler(); }
    void TearDown() override {
        scheduler->release();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    }

    Scheduler* scheduler = nullptr;
    int targetA = 0;
    int targetB = 0;
    int targetC = 0;
};

// A Ref target for selector timers.
class Ticker : public gx::Ref {
public:
    Ticker() = default;
    void tick(float dt) { ticks.push_back(dt); }
    std::vector<float> ticks;
};

// Records schedule events of script timers and the handlers it is asked to drop.
class RecordingScriptEngine : public gx::ScriptEngineProtocol {
public:
    struct Log {
        std::vector<std::pair<int, float>> scheduled;
        std::vector<int> removedHandlers;
        std::function<void(int)> onSchedule;
    };
    explicit RecordingScriptEngine(Log* log) : _log(log) {}
    gx::ScriptType getScriptType() override { return gx::kScriptTypeLua; }
    int sendEvent(gx::ScriptEvent& event) override {
        if (event.type == gx::kScheduleEvent) {
            auto* data = static_cast<gx::SchedulerScriptData*>(event.data);
            _log->scheduled.emplace_back(data->handler, data->elapse);
            if (_log->onSchedule)
                _log->onSchedule(data->handler);
        }
        return 0;
    }
    void removeScriptHandler(int handler) override { _log->removedHandlers.push_back(handler); }

private:
    Log* _log;
};

struct TimerCase {
    const char* name;
    float interval;
    unsigned int repeat;
    float delay;
    std::vector<float> frames;
    std::vector<Trigger> expected;
    bool scheduledAtEnd;
};

} // namespace

TEST_F(SchedulerTest, TimerTriggersFollowIntervalRepeatAndDelay) {
    const unsigned int forever = Scheduler::REPEAT_FOREVER;
    const std::vector<TimerCase> cases = {
        // The first update only starts the timer; its frame time is not counted.
        {"once after one second", 1.0f, 0, 0.0f, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, {{2, 1.0f}}, false},
        {"delay then interval",
         1.0f,
         2,
         0.5f,
         {0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
         {{1, 0.5f}, {3, 1.0f}, {5, 1.0f}},
         false},
        // A long frame catches up with the nominal step; the remainder carries over.
        {"catch-up",
         0.25f,
         forever,
         0.0f,
         {0.0f, 0.875f, 0.125f},
         {{1, 0.25f}, {1, 0.25f}, {1, 0.25f}, {2, 0.25f}},
         true},
        {"every frame with the frame time",
         0.0f,
         forever,
         0.0f,
         {0.0f, 0.5f, 0.25f},
         {{1, 0.5f}, {2, 0.25f}},
         true},
        {"delay ending in a long frame",
         0.25f,
         forever,
         0.5f,
         {0.0f, 1.0f},
         {{1, 0.5f}, {1, 0.25f}, {1, 0.25f}},
         true},
        {"repeat 1 within one frame", 0.25f, 1, 0.0f, {0.0f, 1.0f}, {{1, 0.25f}, {1, 0.25f}}, false},
    };

    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scheduler* s = new Scheduler();
        int target = 0;
        int frame = 0;
        std::vector<Trigger> got;
        s->schedule(
            [&](float dt) {
                got.push_back({frame, dt});
            },
            &target, c.interval, c.repeat, c.delay, false, "t");
        for (float dt : c.frames) {
            s->update(dt);
            ++frame;
        }
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(s->isScheduled("t", &target), c.scheduledAtEnd);
        s->release();
    }
}

// Endless timers due every frame take a short path in the pass; they keep the general
// rules: a delay first, a negative frame time, and a re-arm from their own callback.
TEST_F(SchedulerTest, EveryFrameTimersKeepTheGeneralRules) {
    int frame = 0;
    std::vector<Trigger> delayed;
    std::vector<Trigger> rearmed;
    scheduler->schedule(
        [&](float dt) {
            delayed.push_back({frame, dt});
        },
        &targetA, 0.0f, Scheduler::REPEAT_FOREVER, 0.5f, false, "delayed");
    scheduler->schedule(
        [&](float dt) {
            rearmed.push_back({frame, dt});
            // Now once a second; the next update starts it over.
            if (frame == 2)
                scheduler->schedule([](float) {}, &targetB, 1.0f, false, "rearmed");
        },
        &targetB, 0.0f, false, "rearmed");
    for (float dt : {0.0f, -0.25f, 0.75f, 0.5f, 0.5f, 1.0f}) {
        scheduler->update(dt);
        ++frame;
    }
    // The delay's end leaves a zero step, which is due at once.
    EXPECT_EQ(delayed, (std::vector<Trigger>{{2, 0.5f}, {2, 0.0f}, {3, 0.5f}, {4, 0.5f}, {5, 1.0f}}));
    EXPECT_EQ(rearmed, (std::vector<Trigger>{{1, -0.25f}, {2, 0.75f}, {5, 1.0f}}));
}

TEST_F(SchedulerTest, SchedulingTheSameKeyAgainReArmsTheRunningTimer) {
    std::vector<float> got;
    scheduler->schedule([&](float dt) { got.push_back(dt); }, &targetA, 1.0f, false, "k");
    scheduler->update(0.0f);
    scheduler->update(0.75f);
    // Re-armed with a new interval: starts over, the next update only starts it.
    scheduler->schedule([&](float) { got.push_back(-1.0f); }, &targetA, 0.5f, false, "k");
    scheduler->update(0.75f);
    EXPECT_TRUE(got.empty());
    scheduler->update(0.5f);
    // The old callback stays; only interval, repeat and delay change.
    EXPECT_EQ(got, std::vector<float>({0.5f}));
}

TEST_F(SchedulerTest, SelectorTimersAndTheirRemoval) {
    auto* ticker = new Ticker();
    scheduler->schedule(GX_SCHEDULE_SELECTOR(Ticker::tick), ticker, 0.0f, false);
    scheduler->update(0.0f);
    scheduler->update(0.5f);
    scheduler->unschedule(GX_SCHEDULE_SELECTOR(Ticker::tick), ticker);
    scheduler->update(0.5f);
    EXPECT_EQ(ticker->ticks, std::vector<float>({0.5f}));
    // Null selectors, null targets and empty keys are ignored.
    scheduler->unschedule(nullptr, ticker);
    scheduler->unschedule("", &targetA);
    ticker->release();
}

TEST_F(SchedulerTest, TimerThatUnschedulesItselfLetsTheNextTimerRunInThePass) {
    std::vector<std::string> calls;
    scheduler->schedule(
        [&](float) {
            calls.push_back("a");
            scheduler->unschedule("a", &targetA);
        },
        &targetA, 0.0f, false, "a");
    scheduler->schedule([&](float) { calls.push_back("b"); }, &targetA, 0.0f, false, "b");
    scheduler->update(0.0f);
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(calls, std::vector<std::string>({"a", "b", "b"}));
    EXPECT_FALSE(scheduler->isScheduled("a", &targetA));
}

TEST_F(SchedulerTest, RemovingALowerTimerContinuesWithTheOneAfterTheRunningOne) {
    std::vector<std::string> calls;
    scheduler->schedule([&](float) { calls.push_back("a"); }, &targetA, 0.0f, false, "a");
    scheduler->schedule(
        [&](float) {
            calls.push_back("b");
            scheduler->unschedule("a", &targetA);
        },
        &targetA, 0.0f, false, "b");
    scheduler->schedule([&](float) { calls.push_back("c"); }, &targetA, 0.0f, false, "c");
    scheduler->update(0.0f);
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(calls, std::vector<std::string>({"a", "b", "c", "b", "c"}));
}

TEST_F(SchedulerTest, UnschedulingAllOfItsTargetAndSchedulingAgainKeepsTheRecord) {
    std::vector<std::string> calls;
    scheduler->schedule(
        [&](float) {
            calls.push_back("old");
            scheduler->unscheduleAllForTarget(&targetA);
            scheduler->schedule([&](float) { calls.push_back("new"); }, &targetA, 0.0f, false, "new");
        },
        &targetA, 0.0f, false, "old");
    scheduler->schedule([&](float) { calls.push_back("other"); }, &targetB, 0.0f, false, "other");
    scheduler->update(0.0f);
    scheduler->update(0.1f);
    EXPECT_EQ(calls, std::vector<std::string>({"old", "other"}));
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(calls, std::vector<std::string>({"old", "other", "other", "new", "other"}));
}

TEST_F(SchedulerTest, ExhaustedTimerDoesNotCancelANewTimerWithItsKey) {
    int newCalls = 0;
    scheduler->schedule(
        [&](float) {
            scheduler->unschedule("k", &targetA);
            scheduler->schedule([&](float) { ++newCalls; }, &targetA, 0.0f, false, "k");
        },
        &targetA, 0.0f, 0, 0.0f, false, "k");
    scheduler->update(0.0f);
    scheduler->update(0.1f);
    EXPECT_TRUE(scheduler->isScheduled("k", &targetA));
    // The new timer was started by the pass it joined; it triggers from then on.
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(newCalls, 2);
}

TEST_F(SchedulerTest, PerFrameUpdatesRunByPriorityThenArrival) {
    std::vector<std::string> order;
    int first = 0, zero = 0, three = 0, second = 0, system = 0;
    scheduler->schedulePerFrame([&](float) { order.push_back("-5 first"); }, &first, -5, false);
    scheduler->schedulePerFrame([&](float) { order.push_back("0"); }, &zero, 0, false);
    scheduler->schedulePerFrame([&](float) { order.push_back("3"); }, &three, 3, false);
    scheduler->schedulePerFrame([&](float) { order.push_back("-5 second"); }, &second, -5, false);
    scheduler->schedulePerFrame([&](float) { order.push_back("system"); }, &system,
                                Scheduler::PRIORITY_SYSTEM, false);
    // The same priority again keeps the old callback.
    scheduler->schedulePerFrame([&](float) { order.push_back("replaced"); }, &zero, 0, false);
    scheduler->update(0.1f);
    EXPECT_EQ(order, std::vector<std::string>({"system", "-5 first", "-5 second", "0", "3"}));

    // Another priority moves the update.
    order.clear();
    scheduler->schedulePerFrame([&](float) { order.push_back("moved"); }, &zero, 4, false);
    scheduler->update(0.1f);
    EXPECT_EQ(order, std::vector<std::string>({"system", "-5 first", "-5 second", "3", "moved"}));
}

TEST_F(SchedulerTest, UpdateUnscheduledByAnEarlierCallbackIsSkippedAndTheWalkGoesOn) {
    std::vector<std::string> order;
    scheduler->schedulePerFrame(
        [&](float) {
            order.push_back("a");
            scheduler->unscheduleUpdate(&targetB);
        },
        &targetA, 0, false);
    scheduler->schedulePerFrame([&](float) { order.push_back("b"); }, &targetB, 0, false);
    scheduler->schedulePerFrame([&](float) { order.push_back("c"); }, &targetC, 0, false);
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(order, std::vector<std::string>({"a", "c", "a", "c"}));
}

// Unscheduling and scheduling again from inside the pass (as a script re-registering its
// handler does) once put the new entry after the walk's saved successor: two targets doing it
// leapfrogged for ever, and one ran twice a frame.
TEST_F(SchedulerTest, UpdateScheduledAgainDuringThePassWaitsForTheNextFrame) {
    struct Case {
        const char* name;
        int targets;
        int priority;
    };
    for (const Case& c : {Case{"one target", 1, 0}, Case{"two targets", 2, 0},
                          Case{"two targets, priority list", 2, 3}, Case{"three targets", 3, -2}}) {
        SCOPED_TRACE(c.name);
        auto* s = new Scheduler();
        std::vector<int> targets(static_cast<size_t>(c.targets));
        std::vector<int> runs(targets.size(), 0);
        std::function<void(size_t)> reRegister = [&](size_t i) {
            s->schedulePerFrame(
                [&, i](float) {
                    // Bounded: a leapfrog would otherwise never end the pass.
                    if (++runs[i] > 100)
                        return;
                    s->unscheduleUpdate(&targets[i]);
                    reRegister(i);
                },
                &targets[i], c.priority, false);
        };
        for (size_t i = 0; i < targets.size(); ++i)
            reRegister(i);
        // One that stays put after them: the walk's saved successor.
        int plain = 0;
        int plainRuns = 0;
        s->schedulePerFrame([&](float) { ++plainRuns; }, &plain, c.priority, false);
        for (int frame = 1; frame <= 3; ++frame) {
            s->update(0.1f);
            for (size_t i = 0; i < targets.size(); ++i)
                EXPECT_EQ(runs[i], frame) << "target " << i;
            EXPECT_EQ(plainRuns, frame);
        }
        s->release();
    }
}

TEST_F(SchedulerTest, UpdateOfAnotherTargetScheduledAgainBeforeItsTurnWaitsToo) {
    std::vector<std::string> order;
    std::function<void(float)> b = [&](float) { order.push_back("b"); };
    bool once = false;
    scheduler->schedulePerFrame(
        [&](float) {
            order.push_back("a");
            if (std::exchange(once, true))
                return;
            scheduler->unscheduleUpdate(&targetB);
            scheduler->schedulePerFrame(b, &targetB, 0, false);
        },
        &targetA, 0, false);
    scheduler->schedulePerFrame(b, &targetB, 0, false);
    scheduler->schedulePerFrame([&](float) { order.push_back("c"); }, &targetC, 0, false);
    scheduler->update(0.1f);
    EXPECT_EQ(order, std::vector<std::string>({"a", "c"}));
    order.clear();
    scheduler->update(0.1f);
    EXPECT_EQ(order, std::vector<std::string>({"a", "c", "b"}));
    // Unscheduled outside a pass, a target's update is scheduled again at once.
    order.clear();
    scheduler->unscheduleUpdate(&targetC);
    scheduler->schedulePerFrame([&](float) { order.push_back("c2"); }, &targetC, 0, false);
    scheduler->unscheduleUpdate(&targetA);
    scheduler->update(0.1f);
    EXPECT_EQ(order, std::vector<std::string>({"b", "c2"}));
}

TEST_F(SchedulerTest, UpdateInsertedRightAfterTheRunningOneWaitsForTheNextFrame) {
    std::vector<std::string> order;
    scheduler->schedulePerFrame(
        [&](float) {
            order.push_back("a");
            scheduler->schedulePerFrame([&](float) { order.push_back("x"); }, &targetB, 1, false);
        },
        &targetA, 1, false);
    scheduler->update(0.1f);
    EXPECT_EQ(order, std::vector<std::string>({"a"}));
    scheduler->update(0.1f);
    EXPECT_EQ(order, std::vector<std::string>({"a", "a", "x"}));
}

// A callback may step another scheduler (one stepped at a quarter of the speed, say), but not
// the one whose pass runs it: that pass is refused and the outer one goes on. A scheduler let go
// by its own callback lives to its pass's end.
TEST_F(SchedulerTest, APassStepsAnotherSchedulerButNeverItself) {
    std::vector<std::string> order;
    auto* inner = new Scheduler();
    inner->schedulePerFrame([&](float dt) { order.push_back("inner " + std::to_string(dt)); }, &targetB, 0,
                            false);
    scheduler->schedulePerFrame(
        [&](float dt) {
            order.push_back("outer");
            scheduler->update(dt);
            inner->update(dt / 4);
        },
        &targetA, 0, false);
    scheduler->update(1.0f);
    EXPECT_EQ(order, std::vector<std::string>({"outer", "inner 0.250000"}));

    order.clear();
    inner->schedulePerFrame(
        [&](float) {
            order.push_back("let go");
            inner->release();
        },
        &targetC, 1, false);
    inner->update(1.0f);
    EXPECT_EQ(order, std::vector<std::string>({"inner 1.000000", "let go"}));
    scheduler->unscheduleUpdate(&targetA);
}

TEST_F(SchedulerTest, PauseAndResumeActPerTarget) {
    int aTimer = 0, aUpdate = 0, bTimer = 0;
    scheduler->schedule([&](float) { ++aTimer; }, &targetA, 0.0f, false, "t");
    scheduler->schedulePerFrame([&](float) { ++aUpdate; }, &targetA, 0, false);
    scheduler->schedule([&](float) { ++bTimer; }, &targetB, 0.0f, false, "t");
    scheduler->update(0.0f);

    scheduler->pauseTarget(&targetA);
    // Joins the paused target.
    int late = 0;
    scheduler->schedule([&](float) { ++late; }, &targetA, 0.0f, false, "late");
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(aTimer, 0);
    EXPECT_EQ(aUpdate, 1);
    EXPECT_EQ(bTimer, 2);

    scheduler->resumeTarget(&targetA);
    scheduler->update(0.1f);
    EXPECT_EQ(aTimer, 1);
    EXPECT_EQ(aUpdate, 2);
    EXPECT_EQ(late, 0); // started by this update
    scheduler->update(0.1f);
    EXPECT_EQ(late, 1);

    // A new update takes its own paused flag.
    int paused = 0;
    scheduler->schedulePerFrame([&](float) { ++paused; }, &targetC, 0, true);
    scheduler->update(0.1f);
    EXPECT_EQ(paused, 0);
}

TEST_F(SchedulerTest, TimeScaleScalesEveryKindButNotQueuedFunctions) {
    RecordingScriptEngine::Log log;
    gx::ScriptEngineHolder::getInstance()->setScriptEngine(new RecordingScriptEngine(&log));
    std::vector<float> seen;
    scheduler->schedulePerFrame([&](float dt) { seen.push_back(dt); }, &targetA, 0, false);
    scheduler->schedule([&](float dt) { seen.push_back(dt); }, &targetB, 0.0f, false, "t");
    scheduler->scheduleScriptFunc(7, 0.0f, false);
    int queued = 0;
    scheduler->setTimeScale(2.0f);
    EXPECT_EQ(scheduler->getTimeScale(), 2.0f);
    scheduler->update(0.0f);
    seen.clear();
    log.scheduled.clear();
    scheduler->performFunctionInMainThread([&] { ++queued; });
    scheduler->update(0.25f);
    EXPECT_EQ(seen, std::vector<float>({0.5f, 0.5f}));
    ASSERT_EQ(log.scheduled.size(), 1u);
    EXPECT_EQ(log.scheduled[0], std::make_pair(7, 0.5f));
    EXPECT_EQ(queued, 1);
    scheduler->unscheduleAll();
    gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
}

// A time scale of infinity or NaN would leave every elapsed time infinite or NaN for good (a
// timer due once and then never again, even with the scale set back): it is refused, and the
// scale in force stays.
TEST_F(SchedulerTest, AnInfiniteOrNaNTimeScaleIsRefused) {
    int steps = 0;
    scheduler->schedule([&](float) { ++steps; }, &targetA, 0.1f, false, "t");
    scheduler->setTimeScale(2.0f);
    for (const float scale : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()}) {
        scheduler->setTimeScale(scale);
        EXPECT_EQ(scheduler->getTimeScale(), 2.0f) << scale;
    }
    scheduler->update(0.0f);
    for (int frame = 0; frame < 5; ++frame)
        scheduler->update(0.0501f);
    // 0.5 s of game time at 0.1 s a step.
    EXPECT_EQ(steps, 5);
    scheduler->setTimeScale(1.0f);
    scheduler->unscheduleAll();
}

// A rate of 1e10 a second, an interval too small to take from the elapsed time, or a time
// scale of 1e30 left steps due without end: a frame runs at most kStepsPerFrame, the rest
// is dropped, and the timer goes on at its pace in the next frames.
TEST_F(SchedulerTest, AFrameRunsABoundedNumberOfATimersSteps) {
    const struct {
        const char* name;
        float interval;
        float timeScale;
        float frame;
    } cases[] = {
        {"1e10 a second", 1e-10f, 1.0f, 1.0f / 60},
        {"an interval below the elapsed time's precision", 1e-40f, 1.0f, 1.0f / 60},
        {"time scale 1e30", 0.05f, 1e30f, 1.0f / 60},
        {"an infinite frame", 0.05f, 1e38f, 1e10f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int steps = 0;
        scheduler->schedule([&](float) { ++steps; }, &targetA, c.interval, false, "t");
        scheduler->setTimeScale(c.timeScale);
        scheduler->update(0.0f);
        for (int frame = 1; frame <= 2; ++frame) {
            scheduler->update(c.frame);
            EXPECT_EQ(steps, frame * static_cast<int>(gx::SizeCaps::kStepsPerFrame));
        }
        scheduler->unscheduleAll();
    }
    // An ordinary timer keeps every step: 0.1 s at 0.01 s is 10 of them.
    int steps = 0;
    scheduler->setTimeScale(1.0f);
    scheduler->schedule([&](float) { ++steps; }, &targetA, 0.01f, false, "t");
    scheduler->update(0.0f);
    scheduler->update(0.1001f);
    EXPECT_EQ(steps, 10);
    scheduler->unscheduleAll();
}

TEST_F(SchedulerTest, ScriptTimersTriggerOncePerFrameAndEndOnlyWhenUnscheduled) {
    RecordingScriptEngine::Log log;
    gx::ScriptEngineHolder::getInstance()->setScriptEngine(new RecordingScriptEngine(&log));

    const unsigned int id = scheduler->scheduleScriptFunc(11, 1.0f, false);
    const unsigned int other = scheduler->scheduleScriptFunc(12, 100.0f, false);
    EXPECT_EQ(other, id + 1);
    // End of frame: the scheduler's list holds the only reference.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    scheduler->update(0.0f);
    scheduler->update(3.5f);
    scheduler->update(0.0f);
    scheduler->update(0.0f);
    scheduler->update(0.0f);
    EXPECT_EQ(log.scheduled, (std::vector<std::pair<int, float>>{{11, 1.0f}, {11, 1.0f}, {11, 1.0f}}));

    scheduler->unscheduleScriptEntry(999999); // unknown: nothing
    scheduler->unscheduleScriptEntry(id);
    scheduler->update(5.0f);
    EXPECT_EQ(log.scheduled.size(), 3u);
    // The erased entry gave its handler back to the engine.
    EXPECT_EQ(log.removedHandlers, std::vector<int>({11}));

    scheduler->unscheduleAll();
    EXPECT_EQ(log.removedHandlers, std::vector<int>({11, 12}));
    gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
}

TEST_F(SchedulerTest, UnscheduleAllFromAScriptTimerDuringThePass) {
    RecordingScriptEngine::Log log;
    log.onSchedule = [&](int handler) {
        if (handler == 2)
            scheduler->unscheduleAll();
    };
    gx::ScriptEngineHolder::getInstance()->setScriptEngine(new RecordingScriptEngine(&log));
    scheduler->scheduleScriptFunc(1, 0.0f, false);
    scheduler->scheduleScriptFunc(2, 0.0f, false);
    scheduler->scheduleScriptFunc(3, 0.0f, false);
    scheduler->update(0.0f);
    scheduler->update(0.1f);
    // The pass goes from the last entry down: 3, then 2 empties the list, and 1 is gone.
    EXPECT_EQ(log.scheduled, (std::vector<std::pair<int, float>>{{3, 0.1f}, {2, 0.1f}}));
    scheduler->update(0.1f);
    EXPECT_EQ(log.scheduled.size(), 2u);
    gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
}

TEST_F(SchedulerTest, ScriptTimersWithoutAnEngineSendNothing) {
    scheduler->scheduleScriptFunc(5, 0.0f, false);
    scheduler->update(0.0f);
    scheduler->update(0.1f); // must not reach a missing engine
    scheduler->unscheduleAll();
}

TEST_F(SchedulerTest, UnscheduleAllWithMinPriorityKeepsLowerUpdates) {
    std::vector<std::string> order;
    scheduler->schedulePerFrame([&](float) { order.push_back("sys"); }, &targetA, Scheduler::PRIORITY_SYSTEM,
                                false);
    scheduler->schedulePerFrame([&](float) { order.push_back("-1"); }, &targetB, -1, false);
    scheduler->schedulePerFrame([&](float) { order.push_back("1"); }, &targetC, 1, false);
    int timer = 0;
    int targetD = 0;
    scheduler->schedule([&](float) { ++timer; }, &targetD, 0.0f, false, "t");
    scheduler->unscheduleAllWithMinPriority(0);
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(order, std::vector<std::string>({"sys", "-1", "sys", "-1"}));
    EXPECT_EQ(timer, 0);
    scheduler->unscheduleAll();
    order.clear();
    scheduler->update(0.1f);
    EXPECT_TRUE(order.empty());
}

TEST_F(SchedulerTest, FunctionsQueuedFromOtherThreadsRunInOrderOnTheNextUpdate) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> offMain{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                scheduler->performFunctionInMainThread([&, t, i] {
                    if (std::this_thread::get_id() != mainThread)
                        ++offMain;
                    seen[t].push_back(i);
                });
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    bool timerRan = false;
    bool timerBeforeFunctions = false;
    scheduler->schedule(
        [&](float) {
            timerRan = true;
            timerBeforeFunctions = seen[0].empty();
        },
        &targetA, 0.0f, 0, 0.0f, false, "t");
    scheduler->update(0.0f); // arms the timer; runs the queued functions
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i)
            EXPECT_EQ(seen[t][i], i);
    }
    EXPECT_EQ(offMain.load(), 0);

    // Queued while the queue runs: the next frame. The timer pass runs before the queue.
    int nested = 0;
    for (auto& s : seen)
        s.clear();
    scheduler->performFunctionInMainThread([&] {
        seen[0].push_back(1);
        scheduler->performFunctionInMainThread([&] { ++nested; });
    });
    scheduler->update(0.1f);
    EXPECT_TRUE(timerRan);
    EXPECT_TRUE(timerBeforeFunctions);
    EXPECT_EQ(nested, 0);
    scheduler->update(0.1f);
    EXPECT_EQ(nested, 1);
}

TEST_F(SchedulerTest, DroppedAndEmptyFunctionsNeverRun) {
    int ran = 0;
    scheduler->performFunctionInMainThread([&] { ++ran; });
    scheduler->performFunctionInMainThread(nullptr);
    scheduler->removeAllFunctionsToBePerformedInMainThread();
    scheduler->performFunctionInMainThread(nullptr);
    scheduler->update(0.1f);
    EXPECT_EQ(ran, 0);

    // A queue captured by a worker outlives its scheduler and drops what comes late.
    auto* other = new Scheduler();
    std::shared_ptr<gx::SchedulerFunctionQueue> queue = other->getFunctionQueue();
    other->performFunctionInMainThread([&] { ++ran; });
    other->release();
    queue->push([&] { ++ran; });
    EXPECT_FALSE(queue->mayHaveFunctions());
    EXPECT_EQ(ran, 0);
}

namespace {

class CountingNode : public gx::Node {
public:
    void update(float dt) override { total += dt; }
    float total = 0.0f;
};

} // namespace

TEST_F(SchedulerTest, NodeUpdateIsPausedWhileTheNodeIsNotRunning) {
    auto* node = new CountingNode();
    node->setScheduler(scheduler);
    node->scheduleUpdate();
    scheduler->update(0.5f);
    EXPECT_EQ(node->total, 0.0f);
    node->onEnter();
    scheduler->update(0.5f);
    EXPECT_EQ(node->total, 0.5f);
    node->onExit();
    scheduler->update(0.5f);
    EXPECT_EQ(node->total, 0.5f);
    // The node's end removes what it scheduled.
    node->release();
    scheduler->update(0.5f);
}

TEST_F(SchedulerTest, ScheduledCountFollowsTimersUpdatesAndScriptTimers) {
    EXPECT_EQ(scheduler->getScheduledCount(), 0u);
    scheduler->schedule([](float) {}, &targetA, 1.0f, false, "a");
    scheduler->schedule([](float) {}, &targetA, 1.0f, false, "b");
    scheduler->schedulePerFrame([](float) {}, &targetB, 0, false);
    const unsigned int script = scheduler->scheduleScriptFunc(7, 1.0f, false);
    EXPECT_EQ(scheduler->getScheduledCount(), 4u);
    // A one-shot timer that ran is gone, and a removed script timer no longer counts.
    scheduler->schedule([](float) {}, &targetC, 0.0f, 0, 0.0f, false, "once");
    EXPECT_EQ(scheduler->getScheduledCount(), 5u);
    scheduler->update(0.1f); // a timer's first pass only starts its clock
    scheduler->update(0.1f);
    EXPECT_EQ(scheduler->getScheduledCount(), 4u);
    scheduler->unscheduleScriptEntry(script);
    EXPECT_EQ(scheduler->getScheduledCount(), 3u);
    scheduler->unscheduleUpdate(&targetB);
    EXPECT_EQ(scheduler->getScheduledCount(), 2u);
    scheduler->unscheduleAll();
    EXPECT_EQ(scheduler->getScheduledCount(), 0u);
}
