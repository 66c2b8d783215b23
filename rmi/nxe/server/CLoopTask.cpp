/*
 * Gives repeating tasks a wait that can be cut short: the flags are set under the mutex, so a
 * wake-up sent just before the wait still counts.
 */
#include "nxe/server/CLoopTask.h"

#include <chrono>

namespace nxe {

CLoopTask::~CLoopTask() {
    try {
        stop();
        wait();
    } catch (...) {
    }
}

void CLoopTask::stop() {
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _stop = true;
    }
    notifyAll();
}

bool CLoopTask::isStopped() {
    std::lock_guard<std::mutex> guard(_mutex);
    return _stop;
}

void CLoopTask::waitFor(int32_t milliseconds) {
    if (milliseconds <= 0)
        return;
    std::unique_lock<std::mutex> lock(_mutex);
    _condition.wait_for(lock, std::chrono::milliseconds(milliseconds),
                        [this] { return _signalled || _stop; });
    // Uses up the notification; _stop stays set, so later waits return at once.
    _signalled = false;
}

void CLoopTask::notifyAll() {
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _signalled = true;
    }
    _condition.notify_all();
}

} // namespace nxe
