#pragma once

#include "nxf/base/CRefShared.h"

#include <cstdint>

namespace nxf {

class CDateTime;

// An object that owns timers: the queue calls it back when one comes due.
class IEventHandler : public virtual CRefShared {
public:
    ~IEventHandler() override = default;

    // now: the time of the expire pass; id: the value given when the timer was scheduled.
    virtual int handleTimeout(const CDateTime& now, int64_t id);
};

} // namespace nxf
