#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gx {
namespace experimental {

// The audio engine's decoding pool: worker threads over one first-in first-out queue.
// Destruction lets each worker finish the task it runs and drops the queued ones unrun.
class AudioEngineThreadPool {
public:
    explicit AudioEngineThreadPool(int threads = 4);
    ~AudioEngineThreadPool();
    AudioEngineThreadPool(const AudioEngineThreadPool&) = delete;
    AudioEngineThreadPool& operator=(const AudioEngineThreadPool&) = delete;

    // Any thread.
    void addTask(std::function<void()> task);

private:
    void threadFunc();

    std::vector<std::thread> _workers;
    std::deque<std::function<void()>> _taskQueue;
    std::mutex _queueMutex;
    std::condition_variable _taskCondition;
    bool _stop = false;
};

} // namespace experimental
} // namespace gx
