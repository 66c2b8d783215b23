#pragma once

#include "nxf/reactor/CTask.h"

namespace nxe {

// Runs the process-wide proactor on a thread of its own (never started on the client).
class CProactorThread : public nxf::CTask {
public:
    explicit CProactorThread(nxf::CThreadManager* manager = nullptr) : nxf::CTask(manager) {}

    int run() override;
};

} // namespace nxe
