/*
 * Drives a timer queue from a loop of polls. Timer calls pass straight to the queue; each poll
 * takes the wired steps, fires due timers and then dispatches posted messages. Stopping goes
 * through an atomic flag that the loop reads between polls.
 */
#include "nxf/timerqueue/CAsioTimerReactorImpl.h"

#include "nxf/mq/CMessageQueueBase.h"
#include "nxf/timerqueue/CTimerQueueFastImpl.h"

namespace nxf {

CAsioTimerReactorImpl::CAsioTimerReactorImpl(int, CTimerQueue* queue, CMessageQueueBase* messageQueue)
    : _ownsQueue(queue == nullptr), _queue(queue ? queue : new CTimerQueueFastImpl),
      _messageQueue(messageQueue) {}

CAsioTimerReactorImpl::~CAsioTimerReactorImpl() {
    // A queue passed in is not deleted here and must outlive the polling.
    if (_ownsQueue)
        delete _queue;
}

int CAsioTimerReactorImpl::schedule(const CHandle<IEventHandler>& handler, int64_t id, const CInterval& delay,
                                    const CInterval& interval) {
    return _queue->schedule(handler, id, delay, interval);
}

int CAsioTimerReactorImpl::scheduleAt(const CHandle<IEventHandler>& handler, int64_t id,
                                      const CDateTime& time, const CInterval& interval) {
    return _queue->scheduleAt(handler, id, time, interval);
}

int CAsioTimerReactorImpl::cancel(const CHandle<IEventHandler>& handler, int64_t id) {
    return _queue->cancel(handler, id);
}

int CAsioTimerReactorImpl::cancelAll(const CHandle<IEventHandler>& handler) {
    return _queue->cancelAll(handler);
}

int CAsioTimerReactorImpl::run() {
    while (!_stop.load(std::memory_order_acquire))
        poll();
    return 0;
}

int CAsioTimerReactorImpl::stop() {
    // Set before the service is stopped, so the loop ends after the poll in progress. It is never
    // cleared: a later run returns at once.
    _stop.store(true, std::memory_order_release);
    if (_steps.stopService)
        _steps.stopService();
    return 0;
}

int CAsioTimerReactorImpl::poll() {
    // One time for the flushes; the queue reads the same cached clock.
    const CDateTime time = _queue->now();
    if (_steps.flushChannels)
        _steps.flushChannels(time);
    if (_steps.flushSessions)
        _steps.flushSessions(time);
    if (_steps.pollService)
        _steps.pollService();
    // Comes after the service step, so a timer cancelled there does not fire in this poll.
    _queue->expire();
    if (_messageQueue)
        _messageQueue->dispatchPending();
    return 0;
}

} // namespace nxf
