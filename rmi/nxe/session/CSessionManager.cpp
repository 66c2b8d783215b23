/*
 * Registers server sessions under engine ids and drives their periodic flush. createSession() lets
 * the current event object make the session and then enters it under a new id; remove() takes it
 * out and reports it unless it is offline. The event object is called without the manager's lock,
 * so it may call back into the manager.
 */
#include "nxe/session/CSessionManager.h"

#include "nxe/rmiconnection/CRMIConnection.h"
#include "nxe/session/CSession.h"
#include "nxe/session/CSessionEvent.h"
#include "nxf/base/CAtomic.h"
#include "nxf/base/CObjectManager.h"
#include "nxf/util/CDateTime.h"

#include <atomic>
#include <vector>

namespace nxe {

namespace {

std::atomic<CSessionManager*> s_instance{nullptr};
constexpr size_t kBuckets = 193;

// Engine ids of the whole process; the first is 1.
nxf::CAtomic& engineIds() {
    static nxf::CAtomic ids(0);
    return ids;
}

} // namespace

CSessionManager* CSessionManager::instance() {
    // Pairs with the release store below, so a thread that skips the lock sees a fully built
    // manager.
    CSessionManager* manager = s_instance.load(std::memory_order_acquire);
    if (manager)
        return manager;
    nxf::CLightLockGuard guard(nxf::CObjectManager::instance());
    // Looked up again because another thread may have made the manager before this one got the
    // lock.
    manager = s_instance.load(std::memory_order_relaxed);
    if (!manager) {
        manager = new CSessionManager;
        s_instance.store(manager, std::memory_order_release);
    }
    return manager;
}

void CSessionManager::release() {
    CSessionManager* old;
    {
        nxf::CLightLockGuard guard(nxf::CObjectManager::instance());
        old = s_instance.exchange(nullptr, std::memory_order_acq_rel);
    }
    // Deleted outside the shared lock, since this may destroy sessions. No thread may still be
    // using the old pointer; a later instance() makes a new manager.
    delete old;
}

CSessionManager::CSessionManager() : _sessions(kBuckets), _event(new CSessionEvent) {
    _sessions.max_load_factor(1.0f);
}

CSessionManager::~CSessionManager() = default;

nxf::CHandle<CSessionEvent> CSessionManager::getSessionEvent() {
    nxf::CLightLockGuard guard(_lock);
    return _event;
}

void CSessionManager::setSessionEvent(const nxf::CHandle<CSessionEvent>& event) {
    nxf::CHandle<CSessionEvent> old;
    nxf::CLightLockGuard guard(_lock);
    old = _event;
    _event = event;
}

bool CSessionManager::createSession(nxf::CHandle<CSession>& out, int) {
    nxf::CHandle<CSessionEvent> event = getSessionEvent();
    if (!event || !event->createSession(out) || !out)
        return false;
    nxf::CLightLockGuard guard(_lock);
    int32_t id;
    do {
        id = engineIds().increment();
        // 0 stands for an unregistered session, so a wrapped counter must not hand it out.
    } while (id == 0 || _sessions.find(id) != _sessions.end());
    _sessions.emplace(id, out);
    // Takes the session's lock inside the manager's, so nobody may call the manager while holding
    // a session's lock; CSession::close() lets go of its own first.
    out->setId(id);
    return true;
}

nxf::CHandle<CSession> CSessionManager::find(int32_t id) {
    nxf::CLightLockGuard guard(_lock);
    auto it = _sessions.find(id);
    return it == _sessions.end() ? nxf::CHandle<CSession>() : it->second;
}

bool CSessionManager::remove(int32_t id) {
    nxf::CHandle<CSession> session;
    nxf::CHandle<CSessionEvent> event;
    {
        nxf::CLightLockGuard guard(_lock);
        auto it = _sessions.find(id);
        if (it == _sessions.end())
            return false;
        // Keeps the session alive past the erase, which may drop the last other handle.
        session = it->second;
        _sessions.erase(it);
        event = _event;
    }
    // An offline session is reported when its hold time ends.
    if (!session->isOffline()) {
        if (event)
            event->onSessionRemoved(session);
        session->setAttached(nxf::CHandle<nxf::CRefShared>());
    }
    return true;
}

void CSessionManager::update(const nxf::CDateTime& time) {
    // Held for the whole loop so that no other thread changes the map; for the same reason,
    // nothing called from here may add or remove sessions.
    nxf::CLightLockGuard guard(_lock);
    for (auto& entry : _sessions) {
        try {
            nxf::CHandle<CRMIConnection> connection = entry.second->getConnection();
            if (connection)
                connection->flushIfDue(time);
        } catch (...) {
            // One session's failing connection must not keep the others from sending.
        }
    }
}

} // namespace nxe
