// The handle of a timer or a hand-off: the timer stays with the scheduler it was put on and is
// taken off there, whichever scheduler is the main one meanwhile; a hand-off dropped unrun says
// so on the main thread. Run under the sanitizer: a timer left on a scheduler that outlives its
// owner fails there.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "scheduler/ScheduledWork.h"
#include "scheduler/Scheduler.h"
#include "scheduler/SchedulerFunctionQueue.h"

namespace {

class ScheduledWorkTest : public ::testing::Test {
protected:
    void SetUp() override {
        first = gx::RefPtr<gx::Scheduler>::adopt(new gx::Scheduler());
        second = gx::RefPtr<gx::Scheduler>::adopt(new gx::Scheduler());
        gx::Scheduler::setMain(first.get());
    }
    void TearDown() override {
        gx::Scheduler::setMain(nullptr);
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    }

    gx::RefPtr<gx::Scheduler> first;
    gx::RefPtr<gx::Scheduler> second;
};

} // namespace

// The main scheduler changes under a running timer: the old one goes on stepping it, and the
// handle's end takes it off there, not off the main one of the moment.
TEST_F(ScheduledWorkTest, ATimerIsTakenOffTheSchedulerItWasPutOn) {
    int fired = 0;
    {
        gx::ScheduledWork work;
        ASSERT_TRUE(work.start(
            "test", [&fired](float) { ++fired; }, 0.0f));
        first->update(0.0f); // a timer's first update only starts it
        EXPECT_EQ(work.getScheduler(), first.get());
        EXPECT_TRUE(work.isOnMain());
        gx::Scheduler::setMain(second.get());
        EXPECT_TRUE(work.isScheduled());
        EXPECT_FALSE(work.isOnMain());
        first->update(0.1f);
        EXPECT_EQ(fired, 1);
        // Started again, it moves to the main one.
        work.start(
            "test", [&fired](float) { fired += 10; }, 0.0f);
        second->update(0.0f);
        EXPECT_TRUE(work.isOnMain());
        first->update(0.1f);
        EXPECT_EQ(fired, 1);
        second->update(0.1f);
        EXPECT_EQ(fired, 11);
    }
    first->update(0.1f);
    second->update(0.1f);
    EXPECT_EQ(fired, 11);
    EXPECT_EQ(first->getScheduledCount(), 0u);
    EXPECT_EQ(second->getScheduledCount(), 0u);
}

// The handle keeps its scheduler: dropped by everyone else, it lives until the timer stops,
// also when the timer stops itself from its own callback.
TEST_F(ScheduledWorkTest, TheSchedulerLivesAsLongAsTheTimerAndATimerMayStopItself) {
    gx::ScheduledWork work;
    int fired = 0;
    work.start(
        "test",
        [&](float) {
            ++fired;
            work.stop();
        },
        0.0f, gx::Scheduler::REPEAT_FOREVER, 0.0f, second.get());
    gx::Scheduler* kept = second.get();
    second.reset();
    EXPECT_TRUE(work.isScheduled());
    kept->update(0.0f);
    kept->update(0.1f);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(work.isScheduled());
    EXPECT_EQ(work.getScheduler(), nullptr);
}

// A Director's reset takes every timer off: the handle sees it, and starts again.
TEST_F(ScheduledWorkTest, ATimerTakenOffByAResetIsSeenAndStartsAgain) {
    gx::ScheduledWork work;
    int fired = 0;
    work.start(
        "test", [&fired](float) { ++fired; }, 0.0f);
    first->unscheduleAll();
    EXPECT_FALSE(work.isScheduled());
    work.start(
        "test", [&fired](float) { ++fired; }, 0.0f);
    first->update(0.0f);
    first->update(0.1f);
    EXPECT_EQ(fired, 1);
}

TEST_F(ScheduledWorkTest, WithoutASchedulerNothingStarts) {
    gx::Scheduler::setMain(nullptr);
    gx::ScheduledWork work;
    EXPECT_FALSE(work.start(
        "test", [](float) {}, 0.0f));
    EXPECT_FALSE(work.isScheduled());
    EXPECT_FALSE(gx::ScheduledWork::queueOf());
    EXPECT_FALSE(gx::ScheduledWork::performOnMain([] {}));
}

// A hand-off the queue drops unrun (its scheduler went, the queue was emptied) runs its drop
// handler instead, on the main thread, once; one that runs does not.
TEST_F(ScheduledWorkTest, AHandOffDroppedUnrunSaysSo) {
    struct Case {
        const char* name;
        bool fromWorker;
        bool closeFirst;
    };
    for (const Case& c : {Case{"queue emptied", false, false}, Case{"scheduler gone", false, true},
                          Case{"worker pushes to a gone scheduler", true, true}}) {
        SCOPED_TRACE(c.name);
        auto scheduler = gx::RefPtr<gx::Scheduler>::adopt(new gx::Scheduler());
        const gx::ScheduledWork::Queue queue = gx::ScheduledWork::queueOf(scheduler.get());
        std::vector<std::string> heard;
        const std::thread::id mainThread = std::this_thread::get_id();
        auto push = [&] {
            queue.push([&heard] { heard.push_back("ran"); },
                       [&heard, mainThread] {
                           heard.push_back(std::this_thread::get_id() == mainThread ? "dropped on main"
                                                                                    : "dropped elsewhere");
                       });
        };
        if (c.closeFirst)
            scheduler.reset();
        if (c.fromWorker)
            std::thread(push).join();
        else
            push();
        if (scheduler)
            scheduler->removeAllFunctionsToBePerformedInMainThread();
        // A dropped function from a worker is destroyed on the main thread by the next queue.
        first->update(0.1f);
        EXPECT_EQ(heard, std::vector<std::string>{"dropped on main"});
    }
    std::vector<std::string> heard;
    gx::ScheduledWork::queueOf().push([&heard] { heard.push_back("ran"); },
                                      [&heard] { heard.push_back("dropped"); });
    first->update(0.1f);
    EXPECT_EQ(heard, std::vector<std::string>{"ran"});
}
