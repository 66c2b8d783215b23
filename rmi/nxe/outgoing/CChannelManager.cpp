/*
 * Maps script session ids to client sessions and drives the timed flush of their connections. One
 * lock guards the map, and handles are copied out under it, so a session found or being flushed
 * stays alive even if it is removed meanwhile. update is meant to be called repeatedly with a time
 * limit that it passes on to the connections.
 */
#include "nxe/outgoing/CChannelManager.h"

#include "nxe/rmiconnection/CRMIConnection.h"
#include "nxe/session/CSession.h"
#include "nxf/util/CDateTime.h"

#include <vector>

namespace nxe {

namespace {
// The least number of buckets at the start; with a load factor of 1 the table grows once the
// sessions outnumber its buckets.
constexpr size_t kBuckets = 193;
} // namespace

CChannelManager* CChannelManager::instance() {
    static CChannelManager* manager = new CChannelManager;
    return manager;
}

CChannelManager::CChannelManager() : _sessions(kBuckets) {
    _sessions.max_load_factor(1.0f);
}

void CChannelManager::add(const nxf::CHandle<CSession>& session) {
    if (!session)
        return;
    // Declared before the guard, so it is destroyed after the unlock. If this was the last
    // reference to the replaced session, its destructor runs outside the lock.
    nxf::CHandle<CSession> old;
    nxf::CLightLockGuard guard(_lock);
    // A new id gets an empty slot here, which leaves old empty as well. The id is read at this
    // moment, so remove has to be given the same one.
    nxf::CHandle<CSession>& slot = _sessions[session->getScriptId()];
    old = slot;
    slot = session;
}

nxf::CHandle<CSession> CChannelManager::find(int32_t id) {
    nxf::CLightLockGuard guard(_lock);
    auto it = _sessions.find(id);
    return it == _sessions.end() ? nxf::CHandle<CSession>() : it->second;
}

void CChannelManager::remove(int32_t id) {
    // Outlives the guard for the same reason as in add.
    nxf::CHandle<CSession> old;
    nxf::CLightLockGuard guard(_lock);
    auto it = _sessions.find(id);
    if (it == _sessions.end())
        return;
    old = it->second;
    _sessions.erase(it);
}

void CChannelManager::update(const nxf::CDateTime& time) {
    nxf::CLightLockGuard guard(_lock);
    // A copy: the lock is recursive, so a flush that closes a session could change the map.
    std::vector<nxf::CHandle<CSession>> sessions;
    sessions.reserve(_sessions.size());
    for (auto& entry : _sessions)
        sessions.push_back(entry.second);
    for (const nxf::CHandle<CSession>& session : sessions) {
        try {
            // A session without a connection is passed over; it stays in the map for a later
            // round.
            nxf::CHandle<CRMIConnection> connection =
                session ? session->getConnection() : nxf::CHandle<CRMIConnection>();
            if (connection)
                connection->flushIfDue(time);
        } catch (...) {
            // One failing connection must not keep the others from sending.
        }
    }
}

} // namespace nxe
