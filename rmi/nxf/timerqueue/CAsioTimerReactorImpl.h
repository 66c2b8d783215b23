#pragma once

#include "nxf/timerqueue/CReactorImpl.h"
#include "nxf/util/CDateTime.h"

#include <atomic>
#include <functional>

namespace nxf {

class CTimerQueue;

// The client's reactor: its poll is the heartbeat of the RMI engine.
class CAsioTimerReactorImpl : public CReactorImpl {
public:
    // Steps of a poll that belong to the layers above the framework. The server's
    // initialisation wires them; unset steps are skipped.
    struct SPollSteps {
        std::function<void(const CDateTime&)> flushChannels; // channel manager update
        std::function<void(const CDateTime&)> flushSessions; // session manager update
        std::function<void()> pollService;                   // the asio service's poll step
        std::function<void()> stopService;                   // the asio service's stop step
    };

    // The number is not used. Without a timer queue the reactor makes and owns its own.
    explicit CAsioTimerReactorImpl(int unused, CTimerQueue* queue = nullptr,
                                   CMessageQueueBase* messageQueue = nullptr);
    ~CAsioTimerReactorImpl() override;
    CAsioTimerReactorImpl(const CAsioTimerReactorImpl&) = delete;
    CAsioTimerReactorImpl& operator=(const CAsioTimerReactorImpl&) = delete;

    void setPollSteps(const SPollSteps& steps) { _steps = steps; }

    int schedule(const CHandle<IEventHandler>& handler, int64_t id, const CInterval& delay,
                 const CInterval& interval) override;
    int scheduleAt(const CHandle<IEventHandler>& handler, int64_t id, const CDateTime& time,
                   const CInterval& interval) override;
    int cancel(const CHandle<IEventHandler>& handler, int64_t id) override;
    int cancelAll(const CHandle<IEventHandler>& handler) override;
    // Polls back to back, without waiting, until stopped.
    int run() override;
    int stop() override;
    // Flush channels and sessions, run ready socket completions, expire timers, then
    // dispatch posted messages.
    int poll() override;
    CMessageQueueBase* messageQueue() override { return _messageQueue; }

    CTimerQueue* timerQueue() const { return _queue; }

private:
    bool _ownsQueue;
    CTimerQueue* _queue;
    CMessageQueueBase* _messageQueue;
    std::atomic<bool> _stop{false};
    SPollSteps _steps;
};

} // namespace nxf
