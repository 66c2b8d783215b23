#include "nxf/mq/CMessageQueue.h"

#include "nxf/util/Random.h"

#include <chrono>

namespace nxf {

namespace {
constexpr int32_t kDrainInterval = 100;
} // namespace

CMessageQueue::CMessageQueue() : CMessageQueueBase(this) {}

CMessageQueue::~CMessageQueue() {
    // The loop uses this object's members, so it must end before they go.
    try {
        stop();
        CTask::wait();
    } catch (...) {
    }
}

CMessageQueue* CMessageQueue::instance() {
    static CMessageQueue queue;
    return &queue;
}

int CMessageQueue::run() {
    seedRandom();
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(_mutex);
            if (_stop)
                break;
        }
        wait(kDrainInterval);
        dispatchPending();
    }
    // The first drain takes in what was posted last, the second delivers it.
    dispatchPending();
    dispatchPending();
    return 0;
}

void CMessageQueue::stop() {
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _stop = true;
    }
    wake();
}

void CMessageQueue::wake() {
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _signalled = true;
    }
    _condition.notify_all();
}

void CMessageQueue::wait(int32_t milliseconds) {
    std::unique_lock<std::mutex> lock(_mutex);
    if (milliseconds > 0)
        _condition.wait_for(lock, std::chrono::milliseconds(milliseconds),
                            [this] { return _signalled || _stop; });
    _signalled = false;
}

} // namespace nxf
