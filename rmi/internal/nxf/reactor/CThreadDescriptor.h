#pragma once

#include <thread>

namespace nxf {

class CTask;

// One thread started by the thread manager and the task it runs.
class CThreadDescriptor {
public:
    explicit CThreadDescriptor(CTask* task) : task(task) {}
    virtual ~CThreadDescriptor() = default;
    CThreadDescriptor(const CThreadDescriptor&) = delete;
    CThreadDescriptor& operator=(const CThreadDescriptor&) = delete;

    std::thread thread;
    CTask* task;
};

} // namespace nxf
