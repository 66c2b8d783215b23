/*
 * Tests how message blocks reach their handlers: at once through sendMessage, or later through
 * post and dispatchPending. Handlers are registered by key or by message id and are held through
 * counted handles. TestQueue runs on the test's own thread and counts wake-ups, while
 * ThreadedQueue drains on a worker. CBigMessageQueue and CProactor are process-wide, so tests that
 * change them undo it before they end.
 */
#include "nxf/mq/CBigMessageQueue.h"
#include "nxf/mq/CMessageBlock.h"
#include "nxf/mq/CMessageQueue.h"
#include "nxf/reactor/CProactor.h"
#include "nxf/serialize/CSerializeStream.h"
#include "rmi/nxf/logger/LoggerCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

using namespace nxf;

namespace {

// Notes each delivery as name:id, with +stream when a stream came along, and then runs an optional
// action. The note is made first, so a throwing action still leaves its entry.
class Recorder : public IMessageHandler {
public:
    Recorder(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
    // The flag lets a test see the moment when the last reference goes away.
    ~Recorder() override {
        if (deleted)
            *deleted = true;
    }
    void onMessage(const CHandle<CMessageBlock>& block, CSerializeStream* stream) override {
        log->push_back(name + ":" + std::to_string(block->messageId) + (stream ? "+stream" : ""));
        if (action)
            action(block, stream);
    }
    std::string name;
    std::vector<std::string>* log;
    std::function<void(const CHandle<CMessageBlock>&, CSerializeStream*)> action;
    bool* deleted = nullptr;
};

// Serves as its own wake handler and exposes post and registerKeyHandler. wait() returns at once,
// because nothing here blocks for work.
class TestQueue : public CMessageQueueBase, public IWakeMessageLoopHandler {
public:
    TestQueue() : CMessageQueueBase(this) {}
    using CMessageQueueBase::post;
    using CMessageQueueBase::registerKeyHandler;
    void wake() override { ++wakes; }
    void wait(int32_t) override {}
    int wakes = 0;
};

// Keys differ in part4 alone, which is enough to make them distinct.
SMessageKey messageKey(int32_t n) {
    SMessageKey k;
    k.part4 = n;
    return k;
}

CHandle<CMessageBlock> block(int32_t id, std::vector<SMessageKey> targets = {}) {
    CHandle<CMessageBlock> b(new CMessageBlock);
    b->messageId = id;
    b->targets = std::move(targets);
    return b;
}

class MessageQueueTest : public ::testing::Test {
protected:
    CHandle<Recorder> recorder(const std::string& name) {
        return CHandle<Recorder>(new Recorder(name, &log));
    }
    // Declared before the queue, so it outlives the handlers the queue holds, which point to it.
    std::vector<std::string> log;
    TestQueue queue;
};

TEST_F(MessageQueueTest, TargetsComeFirstAndAThrowingHandlerDoesNotStopDelivery) {
    LoggerCapture logger;
    auto thrower = recorder("k1"), second = recorder("k2"), byId = recorder("id");
    thrower->action = [](const CHandle<CMessageBlock>&, CSerializeStream*) {
        throw CException("bad body", 7);
    };
    queue.registerKeyHandler(messageKey(1), thrower);
    queue.registerKeyHandler(messageKey(2), second);
    queue.registerHandler(40, byId);
    CSerializeStream stream;
    // The targets are listed as 2, 1, 3 to show that the block's order counts, not the order of
    // registration. Key 3 has no handler and is passed over.
    queue.sendMessage(block(40, {messageKey(2), messageKey(1), messageKey(3)}), &stream);
    EXPECT_EQ(log, (std::vector<std::string>{"k2:40+stream", "k1:40+stream", "id:40+stream"}));
    const auto lines = logger.lines();
    // One line for the exception and none for the target without a handler.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("bad body"), std::string::npos);
}

TEST_F(MessageQueueTest, ASecondRegistrationReplacesAndReleasesTheFirst) {
    bool firstDeleted = false;
    // The handle is a temporary, so after this call only the queue keeps the handler alive, and
    // replacing it must delete it.
    queue.registerHandler(5, CHandle<IMessageHandler>([&] {
                              auto* r = new Recorder("first", &log);
                              r->deleted = &firstDeleted;
                              return r;
                          }()));
    EXPECT_EQ(queue.registerHandler(5, recorder("second")), 0);
    EXPECT_TRUE(firstDeleted);
    queue.sendMessage(block(5), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"second:5"}));
}

TEST_F(MessageQueueTest, ABlockWithoutHandlersReachesNobodySilently) {
    LoggerCapture logger;
    queue.registerHandler(1, recorder("one"));
    queue.sendMessage(block(2, {messageKey(9)}), nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(logger.lines().empty());
    // A block nobody handles is fine, but an empty block handle is an error.
    EXPECT_THROW(queue.sendMessage(CHandle<CMessageBlock>(), nullptr), CNullHandleException);
}

TEST_F(MessageQueueTest, AHandlerMayReplaceItselfWhileItRuns) {
    auto first = recorder("first");
    // Replacing the entry drops the queue's reference to the handler that is running, so delivery
    // must hold one of its own until the call returns.
    first->action = [&](const CHandle<CMessageBlock>&, CSerializeStream*) {
        queue.registerHandler(6, recorder("second"));
    };
    queue.registerHandler(6, first);
    first.reset(); // the queue held the only reference
    queue.sendMessage(block(6), nullptr);
    queue.sendMessage(block(6), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"first:6", "second:6"}));
}

TEST_F(MessageQueueTest, PostedBlocksAreDeliveredByTheDrainAfterTheOneThatTakesThemIn) {
    queue.registerHandler(3, recorder("id"));
    queue.dispatchPending(); // empty: nothing happens
    queue.post(block(3));
    EXPECT_EQ(queue.wakes, 1);
    // The first drain only takes the posted block in; the next one delivers it, and the one after
    // that finds nothing.
    queue.dispatchPending();
    EXPECT_TRUE(log.empty());
    queue.dispatchPending();
    EXPECT_EQ(log, (std::vector<std::string>{"id:3"}));
    queue.dispatchPending();
    EXPECT_EQ(log.size(), 1u);
}

TEST(MessageQueue, AParsedPushedMessageReachesItsIdHandlerWhichReadsTheRest) {
    // Header of message 300 without keys, then one int of the message's own values.
    const uint8_t packet[] = {0xFF, 0x2C, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x00};
    CSerializeStream stream;
    stream.append(packet, sizeof packet);
    CHandle<CMessageBlock> received(new CMessageBlock);
    received->readHeader(stream);
    stream.setUseBitMark(true);

    std::vector<std::string> log;
    int32_t value = 0;
    CHandle<Recorder> handler(new Recorder("script", &log));
    // Continues where readHeader stopped, so it picks up the four bytes 2A 00 00 00, which are 42.
    handler->action = [&](const CHandle<CMessageBlock>&, CSerializeStream* rest) { rest->read(value); };
    auto* big = nxe::CBigMessageQueue::instance();
    EXPECT_EQ(nxe::CBigMessageQueue::instance(), big);
    big->registerHandler(300, handler);
    big->sendMessage(received, &stream);
    // The queue outlives this test and the action refers to its locals, so the handler is taken
    // out again.
    big->registerHandler(300, CHandle<IMessageHandler>());
    EXPECT_EQ(log, (std::vector<std::string>{"script:300+stream"}));
    EXPECT_EQ(value, 42);
}

class CountingProactor : public CProactorImpl {
public:
    CountingProactor(int* wakes, bool* deleted) : wakes(wakes), deleted(deleted) {}
    ~CountingProactor() override { *deleted = true; }
    int run() override { return 0; }
    int wake() override { return ++*wakes; }
    int* wakes;
    bool* deleted;
};

TEST(MessageQueue, TheBigQueueWakesTheProactorWhenOneIsSet) {
    nxe::CBigMessageQueue::instance()->wake(); // the client sets none: nothing happens
    int wakes = 0;
    bool deleted = false;
    // The proactor owns what it is given: setting null below deletes this object, and wake() then
    // returns 0 without calling anything.
    CProactor::instance()->setImpl(new CountingProactor(&wakes, &deleted));
    nxe::CBigMessageQueue::instance()->wake();
    EXPECT_EQ(wakes, 1);
    CProactor::instance()->setImpl(nullptr);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(CProactor::instance()->wake(), 0);
}

class ThreadedQueue : public CMessageQueue {
public:
    using CMessageQueueBase::post;
};

TEST(MessageQueue, TheThreadedQueueDrainsUntilStoppedAndOnceMoreAfter) {
    // Written by the worker thread without a lock; that works because there is one worker and the
    // test reads the log after wait() has returned.
    std::vector<std::string> log;
    std::promise<void> first;
    CHandle<Recorder> handler(new Recorder("worker", &log));
    handler->action = [&](const CHandle<CMessageBlock>& b, CSerializeStream*) {
        // Only message 1 may fulfil the promise, since setting a promise twice throws.
        if (b->messageId == 1)
            first.set_value();
    };
    ThreadedQueue queue;
    queue.registerHandler(1, handler);
    queue.registerHandler(2, handler);
    ASSERT_EQ(queue.activate(1), 0);
    queue.post(block(1));
    // Makes sure the worker is up and delivering before the stop is requested.
    ASSERT_EQ(first.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    queue.post(block(2));
    // Requested right after the post, so message 2 may still be pending; the worker has to deliver
    // it before it ends.
    queue.stop();
    EXPECT_EQ(queue.wait(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"worker:1", "worker:2"}));
}

} // namespace
