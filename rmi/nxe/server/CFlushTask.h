#pragma once

#include "nxe/server/CLoopTask.h"

namespace nxe {

// Every 20 ms: the channel manager's and the session manager's flush (never started on
// the client, whose poll does both).
class CFlushTask : public CLoopTask {
public:
    static constexpr int32_t kIntervalMsec = 20;

    explicit CFlushTask(nxf::CThreadManager* manager = nullptr) : CLoopTask(manager) {}

    int run() override;
};

} // namespace nxe
