#pragma once

#include "nxf/base/CHandle.h"
#include "nxf/timerqueue/IEventHandler.h"
#include "nxf/util/CDateTime.h"

#include <cstdint>

namespace nxf {

// Timers of event handlers. Delays and intervals are milliseconds; an interval of 0 is a
// one-shot timer, above 0 a periodic one. Safe to call from any thread.
class CTimerQueue {
public:
    virtual ~CTimerQueue() = default;

    // 1, or -1 when the interval is negative. A negative delay is due at once.
    virtual int schedule(const CHandle<IEventHandler>& handler, int64_t id, const CInterval& delay,
                         const CInterval& interval) = 0;
    virtual int scheduleAt(const CHandle<IEventHandler>& handler, int64_t id, const CDateTime& time,
                           const CInterval& interval) = 0;
    // Both return how many live timers were cancelled.
    virtual int cancel(const CHandle<IEventHandler>& handler, int64_t id) = 0;
    virtual int cancelAll(const CHandle<IEventHandler>& handler) = 0;
    // Fires every due timer; returns the number of time slots processed.
    virtual int expire() = 0;
    // Milliseconds until the earliest expiry, within [0, max]; max when empty, 0 when max is 0.
    virtual int32_t timeUntilNext(int32_t max) = 0;
    virtual CDateTime now() = 0;
};

} // namespace nxf
