#pragma once

#include "nxf/base/CLightLock.h"

#include <cstdint>

namespace nxf {

class CThreadManager;

// Work that runs on threads of its own, started through a thread manager.
class CTask {
public:
    // No manager means the process-wide one.
    explicit CTask(CThreadManager* manager = nullptr);
    CTask(const CTask&) = delete;
    CTask& operator=(const CTask&) = delete;
    // Joins the task's threads first. A subclass whose run uses its own members must
    // stop and wait in its own destructor, before those members go.
    virtual ~CTask();

    // The work of one thread.
    virtual int run();
    // Starts n threads; -1 when a start fails.
    virtual int activate(int threads);
    // Joins the task's threads; the thread manager's result.
    virtual int wait();
    // Runs on the worker thread after run.
    virtual void onThreadExit();

    int32_t runningThreads();
    CThreadManager* threadManager() const { return _manager; }

private:
    static void threadBody(void* task);

    CLightLock _lock;
    int32_t _running = 0;
    CThreadManager* _manager;
};

} // namespace nxf
