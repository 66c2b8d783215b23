#include "scheduler/SchedulerFunctionQueue.h"

namespace gx {

SchedulerFunctionQueue::SchedulerFunctionQueue() {
    _functions.reserve(30);
}

void SchedulerFunctionQueue::push(std::function<void()> function) {
    if (!function)
        return;
    std::lock_guard<std::mutex> lock(_mutex);
    if (_closed)
        return;
    _functions.push_back(std::move(function));
    _count.store(_functions.size(), std::memory_order_relaxed);
}

void SchedulerFunctionQueue::clear() {
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        dropped.swap(_functions);
        _count.store(0, std::memory_order_relaxed);
    }
    // Destroyed outside the lock: a captured object's destructor may queue again.
}

std::vector<std::function<void()>> SchedulerFunctionQueue::takeAll() {
    std::vector<std::function<void()>> taken;
    std::lock_guard<std::mutex> lock(_mutex);
    taken.swap(_functions);
    _count.store(0, std::memory_order_relaxed);
    return taken;
}

void SchedulerFunctionQueue::close() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _closed = true;
    }
    clear();
}

} // namespace gx
