#pragma once

#include "nxf/timerqueue/CReactorImpl.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace nxf {

class CTimerQueueFastImpl;

// A reactor that only runs timers, with a blocking loop meant for a thread of its own.
class CTimerReactorImpl : public CReactorImpl {
public:
    CTimerReactorImpl();
    ~CTimerReactorImpl() override;
    CTimerReactorImpl(const CTimerReactorImpl&) = delete;
    CTimerReactorImpl& operator=(const CTimerReactorImpl&) = delete;

    // Scheduling wakes the run loop so that it waits for the new earliest timer.
    int schedule(const CHandle<IEventHandler>& handler, int64_t id, const CInterval& delay,
                 const CInterval& interval) override;
    int scheduleAt(const CHandle<IEventHandler>& handler, int64_t id, const CDateTime& time,
                   const CInterval& interval) override;
    int cancel(const CHandle<IEventHandler>& handler, int64_t id) override;
    int cancelAll(const CHandle<IEventHandler>& handler) override;
    // Waits for the next timer (at least once a second) and expires, until stopped.
    int run() override;
    int stop() override;
    int poll() override;
    CMessageQueueBase* messageQueue() override { return nullptr; }

private:
    void notify();
    void waitFor(int32_t milliseconds);

    std::mutex _mutex;
    std::condition_variable _condition;
    bool _signalled = false;
    CTimerQueueFastImpl* _queue;
    std::atomic<bool> _stop{false};
};

} // namespace nxf
