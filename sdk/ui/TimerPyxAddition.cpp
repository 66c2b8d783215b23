/*
 * Pausing and resuming only move a timer's fire date, so a paused timer stays valid and keeps its
 * block.
 */
#include "sdk/ui/TimerPyxAddition.h"

#include "host/app/MainQueue.h"

namespace sdk {

void TimerPyxAddition::pause(host::RunLoopTimer& timer) {
    if (timer.isValid())
        timer.setFireDate(host::MainQueue::kDistantFuture);
}

void TimerPyxAddition::resume(host::RunLoopTimer& timer) {
    if (timer.isValid())
        timer.setFireDate(host::MainQueue::main().now());
}

void TimerPyxAddition::resumeWithTimeInterval(host::RunLoopTimer& timer, double seconds) {
    if (timer.isValid())
        timer.setFireDate(host::MainQueue::main().now() + seconds);
}

std::shared_ptr<host::RunLoopTimer>
TimerPyxAddition::scheduledTimerWithTimeInterval(double interval, bool repeats, Block block) {
    // The wrapper tests the block at each fire, because calling an empty std::function throws.
    return host::MainQueue::main().scheduleTimer(interval, repeats, [block](host::RunLoopTimer& timer) {
        if (block)
            block(timer);
    });
}

} // namespace sdk
