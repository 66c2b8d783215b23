#pragma once

#include "nxf/reactor/CTask.h"

namespace nxe {

// Runs the process-wide reactor on a thread of its own (never started on the client).
class CReactorThread : public nxf::CTask {
public:
    explicit CReactorThread(nxf::CThreadManager* manager = nullptr) : nxf::CTask(manager) {}

    int run() override;
};

} // namespace nxe
