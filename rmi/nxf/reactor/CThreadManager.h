#pragma once

#include "nxf/base/CLightLock.h"

#include <functional>
#include <list>

namespace nxf {

class CTask;
class CThreadDescriptor;

// Starts and joins the threads of tasks. Its mutex is held while threads are joined,
// so a thread's body must not call back into the manager.
class CThreadManager {
public:
    using ThreadFunction = std::function<void(void*)>;

    CThreadManager() = default;
    CThreadManager(const CThreadManager&) = delete;
    CThreadManager& operator=(const CThreadManager&) = delete;
    virtual ~CThreadManager();

    static CThreadManager* instance();

    // Starts a thread calling function(task); a refused thread throws std::system_error.
    int spawn(const ThreadFunction& function, CTask* task);
    // Joins the task's threads; -1 when one of them cannot be joined (it stays listed).
    int wait(CTask* task);
    // Joins every joinable thread; -1 when descriptors remain.
    int waitAll();

private:
    CLightLock _lock;
    std::list<CThreadDescriptor*> _threads;
};

} // namespace nxf
