/*
 * Holds connectors by name and closes them together on request. Creation and release of the single
 * instance go through the object manager's lock, while the table has its own.
 */
#include "nxe/communicator/CEndPointManager.h"

#include "nxf/base/CObjectManager.h"
#include "nxf/net/INetConnector.h"

#include <atomic>

namespace nxe {

namespace {
std::atomic<CEndPointManager*> s_endPointManager{nullptr};
} // namespace

CEndPointManager* CEndPointManager::instance() {
    CEndPointManager* manager = s_endPointManager.load(std::memory_order_acquire);
    if (manager)
        return manager;
    nxf::CLightLockGuard guard(nxf::CObjectManager::instance());
    manager = s_endPointManager.load(std::memory_order_relaxed);
    if (!manager) {
        manager = new CEndPointManager;
        s_endPointManager.store(manager, std::memory_order_release);
    }
    return manager;
}

void CEndPointManager::release() {
    CEndPointManager* old;
    {
        nxf::CLightLockGuard guard(nxf::CObjectManager::instance());
        old = s_endPointManager.exchange(nullptr, std::memory_order_acq_rel);
    }
    delete old;
}

// Drops the handles without calling close(); closeAll has to run first where connectors must be
// closed.
CEndPointManager::~CEndPointManager() = default;

int CEndPointManager::closeAll() {
    nxf::CLightLockGuard guard(_lock);
    // Runs with _lock held, and the table is emptied only after the last close().
    for (auto& entry : _connectors)
        entry.second->close();
    _connectors.clear();
    return 1;
}

} // namespace nxe
