/*
 * Checks posted work, delayed work and timers of the main queue. Most tests use a virtual clock
 * that they move with advance(), so the expected times are exact and nothing has to wait.
 * Callbacks note their name and time in a shared list, which is then compared as a whole, order
 * included. The last test leaves the virtual clock aside and posts from several threads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/app/MainQueue.h"

namespace {

using host::MainQueue;

struct Timeline {
    MainQueue queue;
    std::vector<std::string> events;
    Timeline() { queue.useVirtualClock(100.0); }
    void note(const std::string& what) {
        char at[32];
        // Rounding to milliseconds drops what the subtraction leaves in the last digits; near
        // zero, %g would otherwise print something like 1e-14.
        std::snprintf(at, sizeof at, "@%g", std::round((queue.now() - 100.0) * 1000.0) / 1000.0);
        events.push_back(what + at);
    }
};

TEST(MainQueueTimeline, DelayedWorkRunsAtItsTimeInOrder) {
    Timeline t;
    // The posting order differs from the due order on purpose, and b and c share a time, so they
    // must keep the order in which they were posted.
    t.queue.after(0.5, [&] { t.note("b"); });
    t.queue.after(0.2, [&] { t.note("a"); });
    t.queue.after(0.5, [&] { t.note("c"); });
    t.queue.async([&] { t.note("now"); });
    t.queue.advance(1.0);
    EXPECT_EQ(t.events, (std::vector<std::string>{"now@0", "a@0.2", "b@0.5", "c@0.5"}));
    EXPECT_TRUE(t.queue.isIdle());
}

TEST(MainQueueTimeline, PausedTimerFiresOnlyAfterItIsResumed) {
    Timeline t;
    auto timer = t.queue.scheduleTimer(1.0, true, [&](host::RunLoopTimer&) { t.note("tick"); });
    timer->setFireDate(MainQueue::kDistantFuture);
    t.queue.advance(10.0);
    EXPECT_TRUE(t.events.empty());
    EXPECT_TRUE(timer->isValid());
    timer->setFireDate(t.queue.now() + 0.25); // "now plus t"
    // The clock stands at 10, so the timer fires at 10.25 and then every second; the advance ends
    // at 12.3, before 13.25 is due.
    t.queue.advance(2.3);
    EXPECT_EQ(t.events, (std::vector<std::string>{"tick@10.25", "tick@11.25", "tick@12.25"}));
    timer->setFireDate(t.queue.now()); // "now": fires at the next drain
    t.queue.drain();
    EXPECT_EQ(t.events.back(), "tick@12.3");
    timer->invalidate();
    t.queue.advance(5.0);
    EXPECT_EQ(t.events.size(), 4u);
}

TEST(MainQueueTimeline, OneShotTimerFiresOnceAndBecomesInvalid) {
    Timeline t;
    auto timer = t.queue.scheduleTimer(0.5, false, [&](host::RunLoopTimer&) { t.note("once"); });
    t.queue.advance(3.0);
    EXPECT_EQ(t.events, (std::vector<std::string>{"once@0.5"}));
    EXPECT_FALSE(timer->isValid());
}

TEST(MainQueueTimeline, GlobalQueueSourceHandsItsWorkToTheMainQueueInOrder) {
    Timeline t;
    auto source = t.queue.makeTimerSource(true);
    source->setTimer(t.queue.now(), 120.0, 0.0);
    source->setHandler([&] {
        t.note("tick");
        t.queue.async([&] { t.note("work"); });
    });
    t.queue.after(60.0, [&] { t.note("between"); });
    EXPECT_TRUE(t.events.empty()); // suspended until resumed
    source->resume();
    // Ticks fall at 0, 120 and 240, as 360 lies past the end. The work a tick posts runs at the
    // same virtual time, before the clock moves on.
    t.queue.advance(250.0);
    EXPECT_EQ(t.events, (std::vector<std::string>{"tick@0", "work@0", "between@60", "tick@120", "work@120",
                                                  "tick@240", "work@240"}));
    source->cancel();
    t.queue.advance(500.0);
    EXPECT_EQ(t.events.size(), 7u);
}

TEST(MainQueueTimeline, WorkPostedWhileDrainingWaitsForTheNextDrain) {
    Timeline t;
    int runs = 0;
    // The function posts itself again, so drain() has to stop at the work that was waiting when it
    // began, or it would never return.
    std::function<void()> again = [&] {
        ++runs;
        t.queue.async(again);
    };
    t.queue.async(again);
    EXPECT_EQ(t.queue.drain(), 1);
    EXPECT_EQ(t.queue.drain(), 1);
    EXPECT_EQ(runs, 2);
}

TEST(MainQueueThreads, PostingFromWorkerThreadsLosesNothing) {
    MainQueue queue;
    // A plain int is enough, because the workers only post the increments; drain() runs them on
    // this thread.
    int count = 0;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                queue.async([&] { ++count; });
        });
    // Joining first puts all 4 * 500 = 2000 posts in the queue before the single drain.
    for (auto& w : workers)
        w.join();
    queue.drain();
    EXPECT_EQ(count, 2000);
}

} // namespace
