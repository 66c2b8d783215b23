#pragma once

#include <cstdint>

namespace nxf {

// How a message queue wakes, and waits for, the loop that drains it.
class IWakeMessageLoopHandler {
public:
    virtual ~IWakeMessageLoopHandler() = default;
    virtual void wake() = 0;
    virtual void wait(int32_t milliseconds) = 0;
};

} // namespace nxf
