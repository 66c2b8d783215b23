#pragma once

#include "base/Ref.h"

// Drives the RMI network from the main thread: a scheduler callback that polls the RMI
// reactor every UserDefault "netInterval" milliseconds (0: every frame).
class RMIPollTarget : public gx::Ref {
public:
    static void schedule(RMIPollTarget* target);
    static void unschedule(RMIPollTarget* target);

private:
    void poll(float dt);
};
