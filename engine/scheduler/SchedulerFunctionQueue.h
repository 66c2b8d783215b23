#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace gx {

// The scheduler's main-thread function queue. It is shared: a worker captures it on
// the main thread when its work is enqueued and may hand its result in after the
// scheduler is gone, in which case the function is dropped unrun.
class SchedulerFunctionQueue {
public:
    SchedulerFunctionQueue();

    // Any thread. Empty functions and functions for a closed queue are dropped.
    void push(std::function<void()> function);
    // Any thread: destroys every queued function unrun.
    void clear();
    // Main thread: moves the whole queue out, leaving it empty with no room reserved.
    std::vector<std::function<void()>> takeAll();
    // Unlocked test: a function queued at this moment may be seen one frame later.
    bool mayHaveFunctions() const { return _count.load(std::memory_order_relaxed) != 0; }
    // The owning scheduler is gone: drop what waits and everything pushed later.
    void close();

private:
    SchedulerFunctionQueue(const SchedulerFunctionQueue&) = delete;
    SchedulerFunctionQueue& operator=(const SchedulerFunctionQueue&) = delete;

    mutable std::mutex _mutex;
    std::vector<std::function<void()>> _functions;
    std::atomic<size_t> _count{0};
    bool _closed = false;
};

} // namespace gx
