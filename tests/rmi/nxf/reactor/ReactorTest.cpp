/*
 * Tests the reactor front, its two back ends and the timers and messages they drive. The fixture
 * gives the asio back end a settable clock and poll steps that append to one shared list, so a
 * test can compare the exact order of work in a poll. Timer handlers run callbacks, and the
 * message handler writes to the same list. The last test instead uses a real thread and the real
 * clock.
 */
#include "nxf/mq/CMessageBlock.h"
#include "nxf/mq/CMessageQueueBase.h"
#include "nxf/mq/IWakeMessageLoopHandler.h"
#include "nxf/reactor/CReactor.h"
#include "nxf/timerqueue/CAsioTimerReactorImpl.h"
#include "nxf/timerqueue/CTimerQueueFastImpl.h"
#include "nxf/timerqueue/CTimerReactorImpl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace nxf;

namespace {

class CallbackHandler : public IEventHandler {
public:
    explicit CallbackHandler(std::function<void(int64_t)> callback) : callback(std::move(callback)) {}
    int handleTimeout(const CDateTime&, int64_t id) override {
        callback(id);
        return 0;
    }
    std::function<void(int64_t)> callback;
};

class RecordingMessageHandler : public IMessageHandler {
public:
    explicit RecordingMessageHandler(std::vector<std::string>* steps) : steps(steps) {}
    void onMessage(const CHandle<CMessageBlock>& block, CSerializeStream*) override {
        steps->push_back("message " + std::to_string(block->messageId));
    }
    std::vector<std::string>* steps;
};

// The queue is its own wake handler, and both wake and wait return at once, so a test on a single
// thread cannot block in them. The using line makes post callable from the tests.
class PostingQueue : public CMessageQueueBase, public IWakeMessageLoopHandler {
public:
    PostingQueue() : CMessageQueueBase(this) {}
    using CMessageQueueBase::post;
    void wake() override {}
    void wait(int32_t) override {}
};

// Writes through the flag pointer on destruction, so the flag has to outlive the reactor.
class WatchedReactor : public CReactor {
public:
    WatchedReactor(CReactorImpl* impl, bool* deleted) : CReactor(impl), deleted(deleted) {}
    ~WatchedReactor() override { *deleted = true; }
    bool* deleted;
};

TEST(ReactorFront, FallsBackToATimerOnlyReactorUntilTheServerInstallsOne) {
    // Drops an instance that an earlier test may have left, so the next call has to create the
    // fallback.
    CReactor::release();
    CReactor* fallback = CReactor::instance();
    EXPECT_NE(dynamic_cast<CTimerReactorImpl*>(fallback->impl()), nullptr);
    EXPECT_EQ(CReactor::instance(), fallback);
    EXPECT_EQ(fallback->messageQueue(), nullptr);

    CAsioTimerReactorImpl asio(100);
    bool firstDeleted = false, secondDeleted = false;
    // setInstance takes ownership: installing the second front deletes the first, and release
    // deletes the second. Both use the same asio object, which therefore must survive each
    // deletion.
    CReactor::setInstance(new WatchedReactor(&asio, &firstDeleted));
    EXPECT_EQ(CReactor::instance()->impl(), &asio);
    CReactor::setInstance(new WatchedReactor(&asio, &secondDeleted));
    EXPECT_TRUE(firstDeleted);
    CReactor::release();
    EXPECT_TRUE(secondDeleted); // the front goes, its back end (on the stack here) stays
    EXPECT_NE(dynamic_cast<CTimerReactorImpl*>(CReactor::instance()->impl()), nullptr);
    CReactor::release();
}

// The client's reactor on a clock the test sets.
class AsioReactorTest : public ::testing::Test {
protected:
    AsioReactorTest() {
        CAsioTimerReactorImpl::SPollSteps pollSteps;
        pollSteps.flushChannels = [this](const CDateTime& t) {
            steps.push_back("channels " + std::to_string(t.msec()));
        };
        pollSteps.flushSessions = [this](const CDateTime& t) {
            steps.push_back("sessions " + std::to_string(t.msec()));
        };
        pollSteps.pollService = [this] {
            steps.push_back("service");
            if (onService)
                onService();
        };
        pollSteps.stopService = [this] { steps.push_back("stop service"); };
        reactor.setPollSteps(pollSteps);
        messages.registerHandler(9, CHandle<IMessageHandler>(new RecordingMessageHandler(&steps)));
    }

    int64_t clock = 5000;
    std::vector<std::string> steps;
    std::function<void()> onService;
    // Declaration order matters here. The queue reads clock through its lambda and the reactor
    // holds pointers to queue and messages, so those are built before the reactor and destroyed
    // after it.
    CTimerQueueFastImpl queue{[this] { return CDateTime(clock, 0); }};
    PostingQueue messages;
    CAsioTimerReactorImpl reactor{100, &queue, &messages};
};

TEST_F(AsioReactorTest, APollFlushesRunsTheServiceExpiresTimersThenDispatches) {
    CReactor front(&reactor);
    CHandle<IEventHandler> timer(new CallbackHandler([this](int64_t) { steps.push_back("timer"); }));
    // A delay of -1 puts the due time at 4999, already past on a clock of 5000, so the first poll
    // fires the timer.
    EXPECT_EQ(front.schedule(timer, 1, CInterval(-1), CInterval(0)), 1);
    CHandle<CMessageBlock> block(new CMessageBlock);
    block->messageId = 9;
    messages.post(block);
    // No handler runs yet: the expected list has "message 9" once, after the timer, so it is the
    // poll that delivers it.
    messages.dispatchPending(); // takes the posted block in

    EXPECT_EQ(front.poll(), 0);
    EXPECT_EQ(steps,
              (std::vector<std::string>{"channels 5000", "sessions 5000", "service", "timer", "message 9"}));
    EXPECT_EQ(front.messageQueue(), &messages);
}

TEST_F(AsioReactorTest, RunPollsUntilStoppedAndStopsTheService) {
    int polls = 0;
    // Stopping from inside the third service step lets that poll end and keeps a fourth from
    // starting.
    onService = [&] {
        if (++polls == 3)
            reactor.stop();
    };
    EXPECT_EQ(reactor.run(), 0);
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "stop service"), 1);
}

TEST_F(AsioReactorTest, TimersGoThroughToItsQueue) {
    int calls = 0;
    CHandle<IEventHandler> timer(new CallbackHandler([&](int64_t) { ++calls; }));
    EXPECT_EQ(reactor.schedule(timer, 1, CInterval(10), CInterval(10)), 1);
    EXPECT_EQ(reactor.scheduleAt(timer, 2, CDateTime(clock + 10, 0), CInterval(0)), 1);
    EXPECT_EQ(reactor.cancel(timer, 2), 1);
    // At 5011 timer 1, due at 5010, fires once, while timer 2 was cancelled before its time. Timer
    // 1 repeats every 10 ms, so it is still queued and cancelAll counts 1.
    clock += 11;
    reactor.poll();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(reactor.cancelAll(timer), 1);
    // A negative repeat interval is refused with -1, unlike the negative delay used above.
    EXPECT_EQ(reactor.schedule(timer, 1, CInterval(10), CInterval(-5)), -1);
}

TEST(AsioReactor, WithoutAQueueItMakesAndOwnsOne) {
    CAsioTimerReactorImpl reactor(100);
    EXPECT_NE(dynamic_cast<CTimerQueueFastImpl*>(reactor.timerQueue()), nullptr);
    EXPECT_EQ(reactor.messageQueue(), nullptr);
    EXPECT_EQ(reactor.poll(), 0); // no steps wired: only timers
}

TEST(TimerReactor, ItsRunLoopWakesForNewTimersAndEndsOnStop) {
    CTimerReactorImpl reactor;
    std::promise<int64_t> fired;
    CHandle<IEventHandler> timer(new CallbackHandler([&](int64_t id) { fired.set_value(id); }));
    std::thread loop([&] { reactor.run(); });
    // The idle loop sleeps up to a second; scheduling must wake it.
    const auto start = std::chrono::steady_clock::now();
    reactor.schedule(timer, 5, CInterval(-1), CInterval(0));
    // Taking the future after scheduling loses nothing, since the promise keeps a value set
    // earlier. The handler may fire only once, because a second set_value throws.
    auto result = fired.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(result.get(), 5);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    // Has to come before the join, as run returns only once stopped.
    EXPECT_EQ(reactor.stop(), 0);
    loop.join();
    EXPECT_EQ(reactor.messageQueue(), nullptr);
}

} // namespace
