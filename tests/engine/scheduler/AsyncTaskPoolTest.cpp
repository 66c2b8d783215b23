/*
 * Tests a pool that runs tasks on worker threads, one queue per task type, and hands their
 * completions to a scheduler. Tasks write to a Journal and can be held at a Gate, which lets a
 * test fix the moment at which it stops, destroys or inspects the pool. Completions run only when
 * the test thread updates the scheduler, so pumpUntil drives them while waitFor merely polls. Pool
 * and completion scheduler are shared static state, which the fixture sets up and takes down
 * around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scheduler/AsyncTaskPool.h"
#include "scheduler/Scheduler.h"

using gx::AsyncTaskPool;
using TaskType = AsyncTaskPool::TaskType;

namespace {

// A door that workers wait at until the test opens it.
class Gate {
public:
    // The flag stays set, so a worker that reaches the gate after it was opened passes straight
    // through; the two calls may come in either order.
    void open() {
        std::lock_guard<std::mutex> lock(_mutex);
        _open = true;
        _cv.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(_mutex);
        // The condition is checked again on each wake-up, so a spurious one does not let the
        // worker through.
        _cv.wait(lock, [this] { return _open; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _cv;
    bool _open = false;
};

// What the workers did, in order, from any thread.
class Journal {
public:
    void add(const std::string& entry) {
        std::lock_guard<std::mutex> lock(_mutex);
        _entries.push_back(entry);
    }
    // Returns a copy made under the lock, so the caller can compare it while workers keep adding
    // entries.
    std::vector<std::string> entries() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _entries;
    }
    bool has(const std::string& entry) {
        std::lock_guard<std::mutex> lock(_mutex);
        return std::find(_entries.begin(), _entries.end(), entry) != _entries.end();
    }

private:
    std::mutex _mutex;
    std::vector<std::string> _entries;
};

// Polls about once a millisecond on the calling thread and returns false after 10 seconds instead
// of failing, so callers wrap it in an assertion.
bool waitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class AsyncTaskPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        scheduler = new gx::Scheduler();
        // Must come before the first enqueue, because a task's completion goes to the scheduler
        // set at the time it is enqueued.
        AsyncTaskPool::setCompletionScheduler(scheduler);
        mainThread = std::this_thread::get_id();
    }
    void TearDown() override {
        // The pool goes first: this waits for running tasks, which may still hand completions to
        // the scheduler. Only then is the scheduler unset and released.
        AsyncTaskPool::destroyInstance();
        AsyncTaskPool::setCompletionScheduler(nullptr);
        scheduler->release();
    }

    // Frames until done() holds on the main thread.
    bool pumpUntil(const std::function<bool()>& done) {
        return waitFor([&] {
            // The update runs finished completions on this thread, so done may read the
            // completions vector without a lock.
            scheduler->update(0.0f);
            return done();
        });
    }

    // A completion that records its parameter, checking it runs on the main thread.
    AsyncTaskPool::TaskCallBack completion() {
        return [this](void* param) {
            // Only sets a flag, which a test checks once the completions are in.
            if (std::this_thread::get_id() != mainThread)
                offMainThread = true;
            completions.push_back(static_cast<int>(reinterpret_cast<intptr_t>(param)));
        };
    }

    // Carries a small number in the pointer value itself, which completion() turns back into an
    // int. The pointer is never dereferenced.
    static void* param(int n) { return reinterpret_cast<void*>(static_cast<intptr_t>(n)); }

    gx::Scheduler* scheduler = nullptr;
    std::thread::id mainThread;
    std::vector<int> completions; // main thread only
    bool offMainThread = false;
    Journal journal;
};

} // namespace

TEST_F(AsyncTaskPoolTest, TasksOfOneTypeRunInOrderAndCompleteInOrderOnTheMainThread) {
    Gate gate;
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    pool->enqueue(TaskType::TASK_IO, completion(), param(1), [&] {
        journal.add("start 1");
        gate.wait();
        journal.add("end 1");
    });
    pool->enqueue(TaskType::TASK_IO, completion(), param(2), [&] { journal.add("start 2"); });
    ASSERT_TRUE(waitFor([&] { return journal.has("start 1"); }));
    // Gives the second task time to start wrongly; the first is still held at the gate, so "start
    // 2" must not show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(journal.has("start 2"));
    // A frame while the first task is blocked must deliver nothing.
    scheduler->update(0.0f);
    EXPECT_TRUE(completions.empty());

    gate.open();
    ASSERT_TRUE(pumpUntil([&] { return completions.size() == 2; }));
    EXPECT_EQ(completions, std::vector<int>({1, 2}));
    EXPECT_EQ(journal.entries(), std::vector<std::string>({"start 1", "end 1", "start 2"}));
    EXPECT_FALSE(offMainThread);
}

TEST_F(AsyncTaskPoolTest, TypesRunIndependently) {
    Gate gate;
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    pool->enqueue(TaskType::TASK_IO, completion(), param(1), [&] { gate.wait(); });
    pool->enqueue(TaskType::TASK_NETWORK, completion(), param(2), [&] { journal.add("network"); });
    pool->enqueue(TaskType::TASK_OTHER, completion(), param(3), [&] { journal.add("other"); });
    // The network and other tasks finish while the IO worker is still held at the gate, so these
    // two completions are 2 and 3 in either order.
    ASSERT_TRUE(pumpUntil([&] { return completions.size() == 2; }));
    EXPECT_EQ(std::count(completions.begin(), completions.end(), 1), 0);
    gate.open();
    ASSERT_TRUE(pumpUntil([&] { return completions.size() == 3; }));
    EXPECT_EQ(completions.back(), 1);
}

TEST_F(AsyncTaskPoolTest, StopTasksDropsOnlyTheWaitingTasks) {
    Gate gate;
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    pool->enqueue(TaskType::TASK_IO, completion(), param(1), [&] {
        journal.add("running");
        gate.wait();
    });
    pool->enqueue(TaskType::TASK_IO, completion(), param(2), [&] { journal.add("waiting 2"); });
    pool->enqueue(TaskType::TASK_IO, completion(), param(3), [&] { journal.add("waiting 3"); });
    // The first task must have left the queue before the stop, or it would be dropped along with
    // the waiting ones.
    ASSERT_TRUE(waitFor([&] { return journal.has("running"); }));
    pool->stopTasks(TaskType::TASK_IO);
    gate.open();
    ASSERT_TRUE(pumpUntil([&] { return !completions.empty(); }));

    // The worker accepts new work after a stop; it runs after everything before it.
    pool->enqueue(TaskType::TASK_IO, completion(), param(4), [&] { journal.add("later"); });
    ASSERT_TRUE(pumpUntil([&] { return completions.size() == 2; }));
    // Task 4 was queued last, so had 2 or 3 survived the stop, they would have run and been
    // recorded before it.
    EXPECT_EQ(completions, std::vector<int>({1, 4}));
    EXPECT_EQ(journal.entries(), std::vector<std::string>({"running", "later"}));
}

TEST_F(AsyncTaskPoolTest, DestroyWaitsForTheRunningTaskAndDropsTheRest) {
    Gate gate;
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    pool->enqueue(TaskType::TASK_IO, completion(), param(1), [&] {
        journal.add("running");
        gate.wait();
        // Delays the last entry past the opening of the gate, so a destroy that returned without
        // waiting would find "finished" absent.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        journal.add("finished");
    });
    pool->enqueue(TaskType::TASK_IO, completion(), param(2), [&] { journal.add("dropped"); });
    ASSERT_TRUE(waitFor([&] { return journal.has("running"); }));

    // Opened well after the workers of the other types have ended and the IO queue
    // has been emptied, so the waiting task never starts.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        gate.open();
    });
    // Blocks until the other thread opens the gate after about 300 ms and the running task ends;
    // with no opener it would wait forever.
    AsyncTaskPool::destroyInstance();
    EXPECT_TRUE(journal.has("finished"));
    opener.join();

    // The running task's completion was still handed over.
    ASSERT_TRUE(pumpUntil([&] { return completions.size() == 1; }));
    EXPECT_EQ(completions, std::vector<int>({1}));

    // A new pool with new threads.
    AsyncTaskPool::getInstance()->enqueue(TaskType::TASK_NETWORK, completion(), param(3),
                                          [&] { journal.add("new pool"); });
    ASSERT_TRUE(pumpUntil([&] { return completions.size() == 2; }));
    EXPECT_FALSE(journal.has("dropped"));
    EXPECT_TRUE(journal.has("new pool"));
}

TEST_F(AsyncTaskPoolTest, CompletionForAGoneSchedulerIsDropped) {
    Gate gate;
    // Gets a scheduler of its own, so it can be released in mid-task without touching the one the
    // fixture owns.
    auto* doomed = new gx::Scheduler();
    AsyncTaskPool::setCompletionScheduler(doomed);
    std::atomic<bool> called{false};
    AsyncTaskPool::getInstance()->enqueue(
        TaskType::TASK_IO, [&](void*) { called = true; }, nullptr, [&] { gate.wait(); });
    // Completions enqueued from now on go elsewhere; the one above keeps its queue.
    AsyncTaskPool::setCompletionScheduler(scheduler);
    // Released while the task is still held at the gate, so the completion becomes due only after
    // its scheduler is gone.
    doomed->release();
    gate.open();
    // Waits for the task to end, so the fate of its completion is settled before the check. The
    // update that follows shows it was not passed to the newer scheduler either.
    AsyncTaskPool::destroyInstance();
    scheduler->update(0.0f);
    EXPECT_FALSE(called);
}

TEST_F(AsyncTaskPoolTest, EmptyTasksAndCallbacksAreSkipped) {
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    // A null task does no work but still delivers its completion, which is why 1 is expected
    // below.
    pool->enqueue(TaskType::TASK_OTHER, completion(), param(1), nullptr);
    std::atomic<bool> ran{false};
    pool->enqueue(TaskType::TASK_OTHER, nullptr, nullptr, [&] { ran = true; });
    pool->enqueue(TaskType::TASK_OTHER, completion(), param(2), [] {});
    // The task without a completion sits between the two others of its type, so once 2 has arrived
    // it has run as well.
    ASSERT_TRUE(pumpUntil([&] { return completions.size() == 2; }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(completions, std::vector<int>({1, 2}));

    // Without a completion scheduler the task still runs; its completion goes nowhere.
    AsyncTaskPool::setCompletionScheduler(nullptr);
    std::atomic<bool> alone{false};
    pool->enqueue(TaskType::TASK_IO, completion(), param(3), [&] { alone = true; });
    ASSERT_TRUE(waitFor([&] { return alone.load(); }));
    // Waiting for the worker here rules out a completion that arrives after the check; the count
    // must stay at 2.
    AsyncTaskPool::destroyInstance();
    scheduler->update(0.0f);
    EXPECT_TRUE(alone);
    EXPECT_EQ(completions.size(), 2u);

    // An unknown type is refused.
    std::atomic<bool> unknown{false};
    // The pool was destroyed above, so this starts a new one. The values 7 and -1 try both sides
    // of the valid types, and stopping an unknown type must simply return.
    AsyncTaskPool::getInstance()->enqueue(static_cast<TaskType>(7), nullptr, nullptr,
                                          [&] { unknown = true; });
    AsyncTaskPool::getInstance()->stopTasks(static_cast<TaskType>(-1));
    AsyncTaskPool::destroyInstance();
    EXPECT_FALSE(unknown);
}
