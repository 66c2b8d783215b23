#pragma once

#include <functional>
#include <memory>

namespace host {
class RunLoopTimer;
}

namespace sdk {

// Pausable main-queue timers that call a block.
class TimerPyxAddition {
public:
    using Block = std::function<void(host::RunLoopTimer&)>;
    // Each does nothing on an invalidated timer. Pause moves the next fire to the distant
    // future; resume fires at once; resumeWithTimeInterval fires that many seconds from now.
    static void pause(host::RunLoopTimer& timer);
    static void resume(host::RunLoopTimer& timer);
    static void resumeWithTimeInterval(host::RunLoopTimer& timer, double seconds);
    // A timer on the main queue that calls the block with itself; the queue keeps it (and
    // the block) until it is invalidated.
    static std::shared_ptr<host::RunLoopTimer> scheduledTimerWithTimeInterval(double interval, bool repeats,
                                                                              Block block);
};

} // namespace sdk
