#pragma once

#include "nxe/server/CLoopTask.h"

namespace nxe {

// Refreshes the RMI clock every millisecond (never started on the client, whose poll does it).
class CUpdateDtTask : public CLoopTask {
public:
    static constexpr int32_t kIntervalMsec = 1;

    explicit CUpdateDtTask(nxf::CThreadManager* manager = nullptr) : CLoopTask(manager) {}

    int run() override;
};

} // namespace nxe
