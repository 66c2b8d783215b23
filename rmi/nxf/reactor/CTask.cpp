#include "nxf/reactor/CTask.h"

#include "nxf/logger/CLogger.h"
#include "nxf/reactor/CThreadManager.h"

#include <exception>

namespace nxf {

CTask::CTask(CThreadManager* manager) : _manager(manager ? manager : CThreadManager::instance()) {}

CTask::~CTask() {
    // Join even when the count already fell: a thread lowers it before onThreadExit,
    // so it may still be running on this object.
    try {
        _manager->wait(this);
    } catch (...) {
    }
}

int CTask::run() {
    return 0;
}

int CTask::activate(int threads) {
    for (int i = 0; i < threads; ++i) {
        // Counted before the start so that a quick thread never lowers it below zero.
        {
            CLightLockGuard guard(_lock);
            ++_running;
        }
        int started;
        try {
            started = _manager->spawn(&CTask::threadBody, this);
        } catch (...) {
            CLightLockGuard guard(_lock);
            --_running;
            throw;
        }
        if (started == -1) {
            CLightLockGuard guard(_lock);
            --_running;
            return -1;
        }
    }
    return 0;
}

int CTask::wait() {
    return _manager->wait(this);
}

void CTask::onThreadExit() {}

int32_t CTask::runningThreads() {
    CLightLockGuard guard(_lock);
    return _running;
}

void CTask::threadBody(void* argument) {
    CTask* task = static_cast<CTask*>(argument);
    try {
        task->run();
    } catch (const std::exception& e) {
        CLogger::instance()->log("task thread ended by an exception: %s", e.what());
    } catch (...) {
        CLogger::instance()->log("task thread ended by an unknown exception");
    }
    {
        CLightLockGuard guard(task->_lock);
        --task->_running;
    }
    task->onThreadExit();
}

} // namespace nxf
