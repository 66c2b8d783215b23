/*
 * Collects functions from other threads for the thread that made the queue. A push stores the
 * function, follows the forwards to another queue, or drops the function once the queue is closed;
 * takeAll swaps the whole vector out, so its caller gets the functions with no lock held. Each
 * queue's state is under its own mutex and the process-wide dropped list under another, while two
 * atomic counts mirror the sizes for the unlocked test in mayHaveFunctions.
 */
#include "scheduler/SchedulerFunctionQueue.h"

#include <utility>

namespace gx {

namespace {

// Never destroyed: workers may drop functions into it while the program ends.
std::mutex& droppedMutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}

// Touched only with droppedMutex held; s_droppedCount mirrors its size.
std::vector<std::function<void()>>& droppedFunctions() {
    static auto* functions = new std::vector<std::function<void()>>();
    return *functions;
}

} // namespace

std::atomic<size_t> SchedulerFunctionQueue::s_droppedCount{0};

SchedulerFunctionQueue::SchedulerFunctionQueue() : _owner(std::this_thread::get_id()) {
    _functions.reserve(30);
}

void SchedulerFunctionQueue::push(std::function<void()> function) {
    // Running an empty std::function would throw std::bad_function_call.
    if (!function)
        return;
    // A loop, not a call a link: a script may have swapped schedulers many times.
    SchedulerFunctionQueue* queue = this;
    std::shared_ptr<SchedulerFunctionQueue> next;
    for (;;) {
        std::lock_guard<std::mutex> lock(queue->_mutex);
        if (queue->_forward) {
            next = queue->_forward;
            queue = next.get();
            continue;
        }
        if (!queue->_closed) {
            queue->_functions.push_back(std::move(function));
            // Relaxed is enough: the count is only a hint, and the functions themselves are read
            // under the mutex.
            queue->_count.store(queue->_functions.size(), std::memory_order_relaxed);
            return;
        }
        break;
    }
    // The lock ended with the loop, so a captured object's destructor that pushes again does not
    // meet a held mutex.
    if (!onOwnerThread())
        keepDropped(std::move(function));
    // Else destroyed here, unrun.
}

void SchedulerFunctionQueue::forwardTo(std::shared_ptr<SchedulerFunctionQueue> next) {
    // A queue forwarding to itself would keep push looping forever.
    if (next.get() == this)
        next = nullptr;
    std::vector<std::function<void()>> waiting;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _forward = next;
        if (next) {
            waiting.swap(_functions);
            _count.store(0, std::memory_order_relaxed);
        }
    }
    // Handed on after the lock is released, so this mutex is not held while the next queue's is
    // taken. The functions keep their order, but another thread's push may get in ahead of them.
    for (auto& function : waiting)
        next->push(std::move(function));
}

void SchedulerFunctionQueue::keepDropped(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(droppedMutex());
    droppedFunctions().push_back(std::move(function));
    s_droppedCount.store(droppedFunctions().size(), std::memory_order_relaxed);
}

void SchedulerFunctionQueue::destroyDropped() {
    // A function dropped at this moment may be missed; it stays in the list for a later call.
    if (s_droppedCount.load(std::memory_order_relaxed) == 0)
        return;
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(droppedMutex());
        dropped.swap(droppedFunctions());
        s_droppedCount.store(0, std::memory_order_relaxed);
    }
    // Destroyed outside the lock: a captured object's destructor may queue again.
}

void SchedulerFunctionQueue::clear() {
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        dropped.swap(_functions);
        _count.store(0, std::memory_order_relaxed);
    }
    if (!onOwnerThread()) {
        for (auto& function : dropped)
            keepDropped(std::move(function));
        return;
    }
    // Destroyed outside the lock: a captured object's destructor may queue again.
    dropped.clear();
    destroyDropped();
}

std::vector<std::function<void()>> SchedulerFunctionQueue::takeAll() {
    // Done before the lock is taken: a destructor run here may push to this queue, and that
    // function still leaves with this batch.
    destroyDropped();
    std::vector<std::function<void()>> taken;
    std::lock_guard<std::mutex> lock(_mutex);
    taken.swap(_functions);
    _count.store(0, std::memory_order_relaxed);
    return taken;
}

void SchedulerFunctionQueue::close() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Set before clear: a push that comes between the two steps is refused, where in the
        // reverse order it could land in the emptied queue and stay there.
        _closed = true;
    }
    clear();
}

} // namespace gx
