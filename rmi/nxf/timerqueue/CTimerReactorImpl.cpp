/*
 * Runs a timer queue on a loop that sleeps until the next expiry, for a second at most. Scheduling
 * and stopping set a flag under a mutex and wake the loop. Cancelling leaves it asleep: at worst
 * it wakes early and finds nothing due.
 */
#include "nxf/timerqueue/CTimerReactorImpl.h"

#include "nxf/timerqueue/CTimerQueueFastImpl.h"

#include <chrono>

namespace nxf {

namespace {
// An idle loop still wakes once a second.
constexpr int32_t kMaxWait = 1000;
} // namespace

CTimerReactorImpl::CTimerReactorImpl() : _queue(new CTimerQueueFastImpl) {}

CTimerReactorImpl::~CTimerReactorImpl() {
    delete _queue;
}

int CTimerReactorImpl::schedule(const CHandle<IEventHandler>& handler, int64_t id, const CInterval& delay,
                                const CInterval& interval) {
    const int result = _queue->schedule(handler, id, delay, interval);
    // Follows the insert, so the woken loop sees the new timer when it next works out its wait.
    notify();
    return result;
}

int CTimerReactorImpl::scheduleAt(const CHandle<IEventHandler>& handler, int64_t id, const CDateTime& time,
                                  const CInterval& interval) {
    const int result = _queue->scheduleAt(handler, id, time, interval);
    notify();
    return result;
}

int CTimerReactorImpl::cancel(const CHandle<IEventHandler>& handler, int64_t id) {
    return _queue->cancel(handler, id);
}

int CTimerReactorImpl::cancelAll(const CHandle<IEventHandler>& handler) {
    return _queue->cancelAll(handler);
}

int CTimerReactorImpl::run() {
    while (!_stop.load(std::memory_order_acquire)) {
        // A timer 300 ms away gives a wait of 300. Expiry needs a strictly earlier time, so within
        // the due millisecond itself the wait is 0 and the loop turns again.
        waitFor(_queue->timeUntilNext(kMaxWait));
        _queue->expire();
    }
    return 0;
}

int CTimerReactorImpl::stop() {
    _stop.store(true, std::memory_order_release);
    notify();
    return 0;
}

int CTimerReactorImpl::poll() {
    _queue->expire();
    return 0;
}

void CTimerReactorImpl::notify() {
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _signalled = true;
    }
    _condition.notify_all();
}

void CTimerReactorImpl::waitFor(int32_t milliseconds) {
    std::unique_lock<std::mutex> lock(_mutex);
    // A wake that came between reading the next expiry and this wait is not lost.
    if (milliseconds > 0)
        _condition.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return _signalled; });
    // Cleared even when there was no wait; left set, it would end the next one at once.
    _signalled = false;
}

} // namespace nxf
