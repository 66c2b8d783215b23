#pragma once

#include "nxf/base/CHandle.h"
#include "nxf/timerqueue/IEventHandler.h"
#include "nxf/util/CDateTime.h"

#include <cstdint>

namespace nxf {

class CMessageQueueBase;

// A reactor back end: a timer queue and the loop that drives it.
class CReactorImpl {
public:
    virtual ~CReactorImpl() = default;

    // Same arguments and results as the timer queue's.
    virtual int schedule(const CHandle<IEventHandler>& handler, int64_t id, const CInterval& delay,
                         const CInterval& interval) = 0;
    virtual int scheduleAt(const CHandle<IEventHandler>& handler, int64_t id, const CDateTime& time,
                           const CInterval& interval) = 0;
    virtual int cancel(const CHandle<IEventHandler>& handler, int64_t id) = 0;
    virtual int cancelAll(const CHandle<IEventHandler>& handler) = 0;
    // Loops until stopped.
    virtual int run() = 0;
    virtual int stop() = 0;
    // One step without blocking.
    virtual int poll() = 0;
    // The message queue given at construction, or null.
    virtual CMessageQueueBase* messageQueue() = 0;
};

} // namespace nxf
