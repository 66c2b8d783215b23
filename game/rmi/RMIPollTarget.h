#pragma once

#include "base/Ref.h"
#include "scheduler/ScheduledWork.h"

// Drives the RMI network from the main thread: a scheduler callback that polls the RMI
// reactor every UserDefault "netInterval" milliseconds (0: every frame).
class RMIPollTarget : public gx::Ref {
public:
    // Puts the poll on the Director's scheduler; again, moves it there.
    static void schedule(RMIPollTarget* target);
    // Takes the poll off the scheduler it was put on.
    static void unschedule(RMIPollTarget* target);
    // Whether the poll runs on the scheduler the Director runs now.
    bool isPolling() const { return _timer.isOnMain(); }

private:
    void poll(float dt);

    gx::ScheduledWork _timer;
};
