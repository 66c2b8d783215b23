/*
 * Starts task threads and keeps a descriptor for each until it is joined. spawn lists the
 * descriptor, wait joins the threads of one task, waitAll joins whatever can be joined, and a
 * successful join frees the descriptor. The destructor joins first, then detaches what is left.
 */
#include "nxf/reactor/CThreadManager.h"

#include "nxf/base/CObjectManager.h"
#include "nxf/reactor/CThreadDescriptor.h"

#include <atomic>
#include <memory>

namespace nxf {

namespace {
std::atomic<CThreadManager*> s_threadManager{nullptr};
} // namespace

CThreadManager::~CThreadManager() {
    try {
        // A join that throws leaves its descriptor listed, and the loop below then frees it.
        waitAll();
    } catch (...) {
    }
    for (CThreadDescriptor* descriptor : _threads) {
        // A thread that cannot be joined is let go rather than ending the process.
        if (descriptor->thread.joinable())
            descriptor->thread.detach();
        delete descriptor;
    }
}

CThreadManager* CThreadManager::instance() {
    CThreadManager* manager = s_threadManager.load(std::memory_order_acquire);
    if (manager)
        return manager;
    CLightLockGuard guard(CObjectManager::instance());
    manager = s_threadManager.load(std::memory_order_relaxed);
    if (!manager) {
        manager = new CThreadManager;
        s_threadManager.store(manager, std::memory_order_release);
    }
    return manager;
}

int CThreadManager::spawn(const ThreadFunction& function, CTask* task) {
    // Held by a unique_ptr so that a refused thread frees the descriptor and lists nothing.
    auto descriptor = std::make_unique<CThreadDescriptor>(task);
    descriptor->thread = std::thread(function, static_cast<void*>(task));
    CLightLockGuard guard(_lock);
    _threads.push_back(descriptor.release());
    return 0;
}

int CThreadManager::wait(CTask* task) {
    // A task without listed threads also gives 0.
    int result = 0;
    CLightLockGuard guard(_lock);
    for (auto it = _threads.begin(); it != _threads.end();) {
        CThreadDescriptor* descriptor = *it;
        if (descriptor->task != task) {
            ++it;
            continue;
        }
        if (!descriptor->thread.joinable()) {
            // The failure is remembered but does not end the loop, so the task's other threads are
            // still joined.
            result = -1;
            ++it;
            continue;
        }
        descriptor->thread.join();
        delete descriptor;
        // erase answers the next entry, so this path must not advance the iterator itself.
        it = _threads.erase(it);
    }
    return result;
}

int CThreadManager::waitAll() {
    CLightLockGuard guard(_lock);
    for (auto it = _threads.begin(); it != _threads.end();) {
        CThreadDescriptor* descriptor = *it;
        if (!descriptor->thread.joinable()) {
            ++it;
            continue;
        }
        descriptor->thread.join();
        delete descriptor;
        it = _threads.erase(it);
    }
    return _threads.empty() ? 0 : -1;
}

} // namespace nxf
