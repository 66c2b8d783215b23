/*
 * Runs queued tasks on a fixed set of threads that sleep on one condition variable. A worker takes
 * its task under the queue mutex but runs it unlocked, so tasks run side by side and may add
 * further ones.
 */
#include "audio/AudioEngineThreadPool.h"

namespace gx {
namespace experimental {

AudioEngineThreadPool::AudioEngineThreadPool(int threads) {
    _workers.reserve(static_cast<size_t>(threads));
    for (int i = 0; i < threads; ++i)
        _workers.emplace_back([this] { threadFunc(); });
}

AudioEngineThreadPool::~AudioEngineThreadPool() {
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        // Set under the mutex, so a worker between testing the condition and falling asleep cannot
        // miss it.
        _stop = true;
    }
    _taskCondition.notify_all();
    for (std::thread& worker : _workers)
        worker.join();
    // Dropped here, outside the lock: a task's captures may release resources.
    _taskQueue.clear();
}

void AudioEngineThreadPool::addTask(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        _taskQueue.push_back(std::move(task));
    }
    _taskCondition.notify_one();
}

void AudioEngineThreadPool::threadFunc() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(_queueMutex);
            _taskCondition.wait(lock, [this] { return _stop || !_taskQueue.empty(); });
            // Stopping wins over a non-empty queue.
            if (_stop)
                return;
            task = std::move(_taskQueue.front());
            _taskQueue.pop_front();
        }
        task();
    }
}

} // namespace experimental
} // namespace gx
