#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace gx {

// The scheduler's main-thread function queue. It is shared: a worker captures it on
// the main thread when its work is enqueued and may hand its result in after the
// scheduler is gone, in which case the function is dropped unrun.
//
// A dropped function is still destroyed, and on the thread that made the queue (the main
// thread): what it captured (a reply's request, a loaded object) is freed there, where
// reference counts are kept. One pushed to a closed queue from another thread waits in a
// process-wide list that the next queue's takeAll or clear on the main thread empties.
class SchedulerFunctionQueue {
public:
    SchedulerFunctionQueue();

    // Any thread. Empty functions and functions for a closed queue are dropped.
    void push(std::function<void()> function);
    // Destroys every queued function unrun (from another thread, they wait for the main
    // thread); from the main thread, also the ones dropped elsewhere that wait.
    void clear();
    // Main thread: moves the whole queue out, leaving it empty with no room reserved, and
    // destroys the dropped functions that wait.
    std::vector<std::function<void()>> takeAll();
    // Unlocked test: a function queued at this moment may be seen one frame later.
    bool mayHaveFunctions() const {
        return _count.load(std::memory_order_relaxed) != 0 ||
               s_droppedCount.load(std::memory_order_relaxed) != 0;
    }
    // The owning scheduler is gone: drop what waits and everything pushed later.
    void close();
    // Main thread: what waits here moves to the next queue, and what is pushed from now on goes
    // there, closed or not: the Director was given another scheduler, and the answers of work
    // handed out before reach the one that runs the frames. Null stops forwarding.
    void forwardTo(std::shared_ptr<SchedulerFunctionQueue> next);

private:
    SchedulerFunctionQueue(const SchedulerFunctionQueue&) = delete;
    SchedulerFunctionQueue& operator=(const SchedulerFunctionQueue&) = delete;

    bool onOwnerThread() const { return std::this_thread::get_id() == _owner; }
    // Off the main thread: the function waits to be destroyed there.
    static void keepDropped(std::function<void()> function);
    // Destroys the functions dropped off the main thread so far.
    static void destroyDropped();

    const std::thread::id _owner;
    mutable std::mutex _mutex;
    std::vector<std::function<void()>> _functions;
    std::atomic<size_t> _count{0};
    bool _closed = false;
    std::shared_ptr<SchedulerFunctionQueue> _forward;

    static std::atomic<size_t> s_droppedCount;
};

} // namespace gx
