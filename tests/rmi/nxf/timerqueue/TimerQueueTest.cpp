/*
 * Exercises a timer queue against a clock that the test moves by hand. A fixture case schedules
 * timers on handlers, sets the clock, calls expire() and checks the calls recorded in one shared
 * log, so order across handlers shows. The value expire() returns is the number of distinct due
 * times it ran, not the number of calls. Two cases stand outside the fixture: one races scheduling
 * and cancelling threads against an expiring one, the other builds a queue without a clock.
 */
#include "nxf/base/CObjectManager.h"
#include "nxf/memory/CCountHandler.h"
#include "nxf/timerqueue/CTimerQueueFastImpl.h"
#include "rmi/nxf/logger/LoggerCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <string>
#include <vector>

using nxf::CDateTime;
using nxf::CHandle;
using nxf::CInterval;
using nxf::CTimerQueueFastImpl;
using nxf::IEventHandler;

namespace {

// One recorded call. The at field holds the pass time handed to the handler, not the time the
// timer was due, so timers due at +10 and +20 both show +100 when one pass runs them.
struct Fired {
    std::string name;
    int64_t id;
    int64_t at;
    bool operator==(const Fired& other) const {
        return name == other.name && id == other.id && at == other.at;
    }
};

// Lets gtest print a record readably, such as a#2@1000100, when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Fired& f) {
    return out << f.name << "#" << f.id << "@" << f.at;
}

// The log is borrowed and must outlive the handler. A test sets onTimeout to act from inside a
// pass; left empty, the handler just records.
class Handler : public IEventHandler {
public:
    Handler(std::string name, std::vector<Fired>* log) : name(std::move(name)), log(log) {}
    int handleTimeout(const CDateTime& now, int64_t id) override {
        // Recorded before the hook runs, so a call whose hook throws still counts in the log.
        log->push_back({name, id, now.msec()});
        if (onTimeout)
            onTimeout(id);
        return 0;
    }
    std::string name;
    std::vector<Fired>* log;
    std::function<void(int64_t)> onTimeout;
};

// Looks a counter up by name in the process-wide list. A missing name fails the test but returns
// 0, so the caller runs on. Callers compare against a reading taken at their start, because other
// live objects may be counted too.
int32_t counterValue(const char* name) {
    for (nxf::CCountHandler* counter : nxf::CObjectManager::counters())
        if (counter->name() == name)
            return counter->count();
    ADD_FAILURE() << "no counter " << name;
    return 0;
}

constexpr int64_t kStart = 1000000;

// A queue on a clock the test moves by hand.
class TimerQueueTest : public ::testing::Test {
protected:
    CHandle<Handler> handler(const std::string& name) { return CHandle<Handler>(new Handler(name, &fired)); }
    void at(int64_t msec) { clock = msec; }
    CInterval ms(int64_t n) { return CInterval(n); }

    // The clock and the log are declared before the queue, so they are set up before it and
    // destroyed after it; the queue's lambda reads the clock and its handlers point to the log.
    int64_t clock = kStart;
    std::vector<Fired> fired;
    CTimerQueueFastImpl queue{[this] { return CDateTime(clock, 0); }};
};

// Slots run by time, and within a slot in scheduling order: +10 holds a#2, then +20 holds b#1, c#3
// and a#4. Handler a gains no precedence at +20 from having run first.
TEST_F(TimerQueueTest, FiresInTimeOrderAndInSchedulingOrderWithinOneTime) {
    auto a = handler("a"), b = handler("b"), c = handler("c");
    queue.schedule(b, 1, ms(20), ms(0));
    queue.schedule(a, 2, ms(10), ms(0));
    queue.schedule(c, 3, ms(20), ms(0));
    queue.schedule(a, 4, ms(20), ms(0));
    at(kStart + 100);
    EXPECT_EQ(queue.expire(), 2); // two distinct times
    EXPECT_EQ(
        fired,
        (std::vector<Fired>{
            {"a", 2, kStart + 100}, {"b", 1, kStart + 100}, {"c", 3, kStart + 100}, {"a", 4, kStart + 100}}));
    EXPECT_EQ(queue.expire(), 0);
}

// The pass at +11 fires p and moves it to +20, behind o. Although p was scheduled first and has
// the lower id, o is called first at +21.
TEST_F(TimerQueueTest, PeriodicTimerMovedIntoASlotGoesAfterTheTimersAlreadyThere) {
    auto p = handler("p"), o = handler("o");
    queue.schedule(p, 1, ms(10), ms(10)); // due at +10, then +20
    queue.schedule(o, 2, ms(20), ms(0));  // waits at +20 before p moves there
    at(kStart + 11);
    queue.expire();
    at(kStart + 21);
    queue.expire();
    EXPECT_EQ(fired,
              (std::vector<Fired>{{"p", 1, kStart + 11}, {"o", 2, kStart + 21}, {"p", 1, kStart + 21}}));
}

// With a delay of 0 the due time equals the clock, which is not yet strictly earlier, so nothing
// fires until +1. A delay of -1 scheduled at +1 is due at +0 and fires without moving the clock.
TEST_F(TimerQueueTest, ATimerIsDueOnlyStrictlyBeforeThePassTime) {
    auto h = handler("h");
    queue.schedule(h, 1, ms(0), ms(0));
    EXPECT_EQ(queue.expire(), 0);
    EXPECT_TRUE(fired.empty());
    at(kStart + 1);
    EXPECT_EQ(queue.expire(), 1);
    ASSERT_EQ(fired.size(), 1u);

    // A negative delay is due at once.
    queue.schedule(h, 2, ms(-1), ms(0));
    EXPECT_EQ(queue.expire(), 1);
    EXPECT_EQ(fired.back().id, 2);
}

// The pass looks for due slots again after running a handler. It runs +10, then finds the new slot
// at +45, hence a result of 2. The timer due at +50 equals the pass time and waits, so a handler
// that keeps rescheduling itself with no delay cannot hold the pass forever.
TEST_F(TimerQueueTest, TimersScheduledFromAHandlerFireInTheSamePassOnlyWhenAlreadyDue) {
    auto h = handler("h");
    h->onTimeout = [&](int64_t id) {
        if (id != 1)
            return;
        queue.schedule(h, 2, ms(0), ms(0));                            // due "now": waits
        queue.scheduleAt(h, 3, CDateTime(clock - 5, 0), CInterval(0)); // before the pass: fires
    };
    queue.schedule(h, 1, ms(10), ms(0));
    at(kStart + 50);
    EXPECT_EQ(queue.expire(), 2);
    EXPECT_EQ(fired, (std::vector<Fired>{{"h", 1, kStart + 50}, {"h", 3, kStart + 50}}));
    at(kStart + 51);
    queue.expire();
    EXPECT_EQ(fired.back(), (Fired{"h", 2, kStart + 51}));
}

// The expiries at +200, +300 and +400 are dropped rather than made up for. The next one stays on
// the 100 ms grid at +500, not at +550 as it would if counted from the late pass.
TEST_F(TimerQueueTest, LatePeriodicTimerFiresOnceAndKeepsItsPhase) {
    auto h = handler("h");
    queue.schedule(h, 7, ms(100), ms(100)); // due at +100
    at(kStart + 450);                       // 350 ms late
    EXPECT_EQ(queue.expire(), 1);
    EXPECT_EQ(fired.size(), 1u);
    // Next at +500: 400 after the missed expiry.
    EXPECT_EQ(queue.timeUntilNext(1000), 50);
    at(kStart + 500);
    EXPECT_EQ(queue.expire(), 0);
    at(kStart + 501);
    EXPECT_EQ(queue.expire(), 1);
    EXPECT_EQ(fired.size(), 2u);
    // Having fired at +501, the timer is next due at +600, which is 99 ms away.
    EXPECT_EQ(queue.timeUntilNext(1000), 99);
}

TEST_F(TimerQueueTest, HandlersCancelTheirOwnTimers) {
    auto once = handler("once"), every = handler("every");
    int onceResult = -1, everyResult = -1;
    // The handle is captured by reference. A copy stored in the handler's own hook would make the
    // handler hold itself and never be freed.
    once->onTimeout = [&](int64_t) { onceResult = queue.cancel(once, 1); };
    every->onTimeout = [&](int64_t) { everyResult = queue.cancel(every, 2); };
    queue.schedule(once, 1, ms(10), ms(0));
    queue.schedule(every, 2, ms(10), ms(10));
    at(kStart + 11);
    queue.expire();
    EXPECT_EQ(onceResult, 0); // a firing one-shot has already left the handler's timers
    // A periodic timer stays registered while its handler runs, so the cancel finds it and keeps
    // it from being moved to +20.
    EXPECT_EQ(everyResult, 1);
    at(kStart + 100);
    queue.expire();
    EXPECT_EQ(fired.size(), 2u);
    // With nothing left to fire, timeUntilNext returns the limit it was given.
    EXPECT_EQ(queue.timeUntilNext(1000), 1000);
}

// An id need not be unique within a handler: both timers with id 5 go in one call, which returns
// 2. The same id under another handler is left alone.
TEST_F(TimerQueueTest, CancelMatchesHandlerAndId) {
    auto h = handler("h"), other = handler("other");
    queue.schedule(h, 5, ms(10), ms(0));
    queue.schedule(h, 5, ms(20), ms(0));
    queue.schedule(h, 6, ms(20), ms(0));
    EXPECT_EQ(queue.cancel(other, 5), 0);
    EXPECT_EQ(queue.cancel(h, 9), 0);
    EXPECT_EQ(queue.cancel(h, 5), 2);
    EXPECT_EQ(queue.cancel(h, 5), 0);
    EXPECT_EQ(queue.cancelAll(h), 1);
    at(kStart + 100);
    queue.expire();
    EXPECT_TRUE(fired.empty());
    // A negative interval is refused with -1 and nothing is queued, as the next check shows.
    EXPECT_EQ(queue.schedule(h, 1, ms(10), ms(-1)), -1);
    EXPECT_EQ(queue.timeUntilNext(1000), 1000);
}

// Cancelling must take effect for a timer in the slot now running as well as for one in a later
// slot of the same pass. The later timer is periodic, so this also covers it not being moved on.
TEST_F(TimerQueueTest, ATimerCancelledByAnEarlierHandlerOfThePassIsNotCalled) {
    auto first = handler("first"), sameSlot = handler("same"), laterSlot = handler("later");
    first->onTimeout = [&](int64_t) {
        queue.cancelAll(sameSlot);
        queue.cancelAll(laterSlot);
    };
    queue.schedule(first, 1, ms(10), ms(0));
    queue.schedule(sameSlot, 2, ms(10), ms(0));
    queue.schedule(laterSlot, 3, ms(20), ms(10));
    at(kStart + 100);
    queue.expire();
    EXPECT_EQ(fired, (std::vector<Fired>{{"first", 1, kStart + 100}}));
}

// An exception is caught around the single call, so neither the rest of the slot at +10 nor the
// slot at +20 is lost. Each failure gives one log line, with the code as well as the text for a
// CException.
TEST_F(TimerQueueTest, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
    LoggerCapture log;
    // The variable named std does not hide the namespace, since a name before :: is looked up
    // among namespaces and types only.
    auto bad = handler("bad"), good = handler("good"), std = handler("std");
    bad->onTimeout = [](int64_t) { throw nxf::CException("broken", 42); };
    std->onTimeout = [](int64_t) { throw std::runtime_error("worse"); };
    queue.schedule(bad, 1, ms(10), ms(0));
    queue.schedule(std, 2, ms(10), ms(0));
    queue.schedule(good, 3, ms(20), ms(0));
    at(kStart + 100);
    EXPECT_EQ(queue.expire(), 2);
    EXPECT_EQ(fired.size(), 3u);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("broken"), std::string::npos);
    EXPECT_NE(lines[0].find("42"), std::string::npos);
    EXPECT_NE(lines[1].find("worse"), std::string::npos);
}

// The result stays between 0 and the limit passed in. At +400 the timer due at +300 is 100 ms
// overdue and gives 0, not -100.
TEST_F(TimerQueueTest, TimeUntilNextIsClampedToItsRange) {
    EXPECT_EQ(queue.timeUntilNext(1000), 1000);
    EXPECT_EQ(queue.timeUntilNext(0), 0);
    auto h = handler("h");
    // Thirty days: beyond 32 bits of milliseconds, which must not wrap.
    queue.schedule(h, 1, ms(30LL * 24 * 3600 * 1000), ms(0));
    EXPECT_EQ(queue.timeUntilNext(1000), 1000);
    queue.schedule(h, 2, ms(300), ms(0));
    EXPECT_EQ(queue.timeUntilNext(1000), 300);
    EXPECT_EQ(queue.timeUntilNext(0), 0);
    at(kStart + 400);
    EXPECT_EQ(queue.timeUntilNext(1000), 0);
}

// Slots are keyed by msec plus zone times 3600000. Timer 1 thus lands on kStart + 10 and shares
// the slot of timer 3, while timer 2 at kStart + 5 runs before both.
TEST_F(TimerQueueTest, TimesInOtherZonesCompareByTheirAdjustedMilliseconds) {
    auto h = handler("h");
    // Same instant as kStart + 10 written one hour east, and one 5 ms earlier at zone 0.
    queue.scheduleAt(h, 1, CDateTime(kStart + 10 - 3600000, 1), CInterval(0));
    queue.scheduleAt(h, 2, CDateTime(kStart + 5, 0), CInterval(0));
    queue.scheduleAt(h, 3, CDateTime(kStart + 10, 0), CInterval(0));
    at(kStart + 11);
    EXPECT_EQ(queue.expire(), 2); // ids 1 and 3 share a slot
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0].id, 2);
    EXPECT_EQ(fired[1].id, 1);
    EXPECT_EQ(fired[2].id, 3);
}

// A count of 2 is the test's own handle plus the timer's. Cancelling drops the timer's reference
// at once, firing drops it for a one-shot, and a periodic timer keeps it for the next expiry.
TEST_F(TimerQueueTest, ATimerHoldsItsHandlerUntilItFiresOrIsCancelled) {
    auto kept = handler("kept"), cancelled = handler("cancelled"), periodic = handler("periodic");
    queue.schedule(kept, 1, ms(10), ms(0));
    queue.schedule(cancelled, 1, ms(10), ms(0));
    queue.schedule(periodic, 1, ms(10), ms(10));
    EXPECT_EQ(kept->refCount(), 2);
    EXPECT_EQ(periodic->refCount(), 2);
    queue.cancel(cancelled, 1);
    EXPECT_EQ(cancelled->refCount(), 1);
    at(kStart + 11);
    queue.expire();
    EXPECT_EQ(kept->refCount(), 1);
    EXPECT_EQ(periodic->refCount(), 2);
}

// FastEventHandler falls as soon as a timer is cancelled or a one-shot fires. CountTimerEvent
// rises per call, so ids 1 and 2 add two and the cancelled id 3 adds none.
TEST_F(TimerQueueTest, CountersFollowLiveTimersAndCalls) {
    const int32_t live = counterValue("FastEventHandler");
    const int32_t calls = counterValue("CountTimerEvent");
    auto h = handler("h");
    queue.schedule(h, 1, ms(10), ms(0));
    queue.schedule(h, 2, ms(10), ms(10));
    queue.schedule(h, 3, ms(10), ms(0));
    EXPECT_EQ(counterValue("FastEventHandler"), live + 3);
    queue.cancel(h, 3);
    at(kStart + 11);
    queue.expire();
    EXPECT_EQ(counterValue("FastEventHandler"), live + 1); // the periodic one is still live
    EXPECT_EQ(counterValue("CountTimerEvent"), calls + 2);
    queue.cancelAll(h);
    EXPECT_EQ(counterValue("FastEventHandler"), live);
}

// Cancelling only marks a timer; its node stays in its time slot until the slot runs or a sweep
// removes it. The sweep comes when the thousandth cancellation is pending and moves all 1000 nodes
// to the pool.
TEST_F(TimerQueueTest, CancelledTimersAreSweptAtAThousandPending) {
    auto h = handler("h");
    for (int i = 0; i < 1000; ++i)
        queue.schedule(h, i, ms(10 + i), ms(0));
    for (int i = 0; i < 999; ++i)
        queue.cancel(h, i);
    EXPECT_EQ(queue.pendingCancellations(), 999);
    EXPECT_EQ(queue.pooledNodes(), 0); // still held by the time map
    // Slots holding only cancelled timers still count here, so a caller may wake up with nothing
    // to call.
    EXPECT_EQ(queue.timeUntilNext(5000), 10);

    EXPECT_EQ(queue.cancel(h, 999), 1);
    EXPECT_EQ(queue.pendingCancellations(), 0);
    EXPECT_EQ(queue.pooledNodes(), 1000);
    EXPECT_EQ(queue.timeUntilNext(5000), 5000);
}

// Two timers are cancelled before the pass and a third during it, all in the slot at +10. Each
// must be taken off the pending count as the slot is emptied, or the count would drift upward and
// bring on sweeps too early.
TEST_F(TimerQueueTest, ACancelledTimerLeavingWithItsSlotIsNoLongerPending) {
    auto h = handler("h"), killer = handler("killer");
    queue.schedule(h, 1, ms(10), ms(0));
    queue.schedule(h, 2, ms(10), ms(10));
    queue.cancelAll(h);
    queue.schedule(killer, 1, ms(10), ms(0));
    queue.schedule(h, 3, ms(10), ms(0));
    killer->onTimeout = [&](int64_t) { queue.cancel(h, 3); }; // cancelled while its slot runs
    EXPECT_EQ(queue.pendingCancellations(), 2);
    at(kStart + 11);
    queue.expire();
    EXPECT_EQ(queue.pendingCancellations(), 0);
    EXPECT_EQ(queue.timeUntilNext(1000), 1000); // the cancelled periodic timer was not moved on
}

TEST_F(TimerQueueTest, ThePoolKeepsAtMostFourThousandNodes) {
    const int32_t liveObjects = counterValue("CRefShared");
    {
        CTimerQueueFastImpl local([this] { return CDateTime(clock, 0); });
        auto h = handler("h");
        for (int i = 0; i < 4001; ++i)
            local.schedule(h, i, ms(10), ms(0));
        at(kStart + 11);
        // All 4001 timers share one due time, so this is one slot.
        EXPECT_EQ(local.expire(), 1);
        EXPECT_EQ(fired.size(), 4001u);
        EXPECT_EQ(local.pooledNodes(), 4000);
        // The handler plus the 4000 kept nodes: the 4001st was freed.
        EXPECT_EQ(counterValue("CRefShared"), liveObjects + 1 + 4000);

        // Reuse takes from the pool instead of making nodes.
        local.schedule(h, 1, ms(10), ms(0));
        // The node moves from the pool into the queue, so the total of live objects stays the
        // same.
        EXPECT_EQ(local.pooledNodes(), 3999);
        EXPECT_EQ(counterValue("CRefShared"), liveObjects + 1 + 4000);
    }
    EXPECT_EQ(counterValue("CRefShared"), liveObjects);
}

// Covers both kinds of node a queue can still hold: a live periodic timer and a cancelled one not
// yet swept. The count of 2 inside the block comes from timer 1 alone, as timer 2 has already let
// go.
TEST_F(TimerQueueTest, DestroyingAQueueFreesItsPendingTimersAndReleasesHandlers) {
    auto h = handler("h");
    {
        CTimerQueueFastImpl local([this] { return CDateTime(clock, 0); });
        local.schedule(h, 1, ms(10), ms(10));
        local.schedule(h, 2, ms(20), ms(0));
        local.cancel(h, 2);
        EXPECT_EQ(h->refCount(), 2);
    }
    EXPECT_EQ(h->refCount(), 1);
}

// Scheduling on an empty handle throws, while cancelling for one finds nothing and returns 0.
TEST_F(TimerQueueTest, AnEmptyHandlerIsRefused) {
    EXPECT_THROW(queue.schedule(CHandle<IEventHandler>(), 1, ms(10), ms(0)), nxf::CNullHandleException);
    EXPECT_EQ(queue.cancelAll(CHandle<IEventHandler>()), 0);
}

class CountingHandler : public IEventHandler {
public:
    int handleTimeout(const CDateTime&, int64_t) override {
        calls.fetch_add(1);
        return 0;
    }
    std::atomic<int> calls{0};
};

// A cancel that returns 1 promises the timer will not be called, and one that returns 0 means its
// call was already taken. Ids are unique per handler here, so calls plus cancellations must add up
// to 4 * 2000 = 8000; a lost or doubled timer breaks the sum.
TEST(TimerQueueThreads, EveryTimerEndsFiredOrCancelledExactlyOnce) {
    // Atomic because the expiring thread advances it while scheduling threads read it through the
    // queue.
    std::atomic<int64_t> clock{kStart};
    CTimerQueueFastImpl queue([&] { return CDateTime(clock.load(), 0); });
    constexpr int kThreads = 4, kTimers = 2000;
    std::vector<CHandle<CountingHandler>> handlers;
    for (int t = 0; t < kThreads; ++t)
        handlers.emplace_back(new CountingHandler);
    std::atomic<int> cancelled{0};
    std::atomic<bool> done{false};
    std::thread expirer([&] {
        while (!done.load()) {
            clock.fetch_add(1);
            queue.expire();
        }
    });
    std::vector<std::thread> schedulers;
    for (int t = 0; t < kThreads; ++t) {
        schedulers.emplace_back([&, t] {
            for (int i = 0; i < kTimers; ++i) {
                // Delays of 0 to 6 ms let timers come due while others are still being added, and
                // every third one is cancelled straight away to race the expiring thread.
                queue.schedule(handlers[t], i, CInterval(i % 7), CInterval(0));
                if (i % 3 == 0)
                    cancelled.fetch_add(queue.cancel(handlers[t], i));
            }
        });
    }
    for (std::thread& s : schedulers)
        s.join();
    done.store(true);
    expirer.join();
    // Moves well past the longest delay of 6 ms, so this last pass takes whatever the stopped
    // thread left behind.
    clock.fetch_add(100);
    queue.expire();
    int fired = 0;
    for (auto& h : handlers)
        fired += h->calls.load();
    EXPECT_EQ(fired + cancelled.load(), kThreads * kTimers);
    EXPECT_EQ(queue.timeUntilNext(1000), 1000);
}

// The two readings around now() bound it whether or not the shared clock is refreshed in between.
TEST(TimerQueueClock, WithoutAClockTheQueueReadsTheRmiClock) {
    CTimerQueueFastImpl queue;
    const int64_t before = CDateTime::current().msec();
    const int64_t seen = queue.now().msec();
    EXPECT_GE(seen, before);
    EXPECT_LE(seen, CDateTime::current().msec());
}

} // namespace
