#pragma once

#include "nxf/base/CHandle.h"
#include "nxf/base/CLightLock.h"

#include <cstdint>
#include <unordered_map>

namespace nxf {
class CDateTime;
}

namespace nxe {

class CSession;
class CSessionEvent;

// The registry of server sessions by engine id. The client never registers a session.
class CSessionManager {
public:
    // Made on first use under the object manager's creation lock.
    static CSessionManager* instance();
    static void release();

    CSessionManager();
    virtual ~CSessionManager();
    CSessionManager(const CSessionManager&) = delete;
    CSessionManager& operator=(const CSessionManager&) = delete;

    // Makes a server session through the session event and registers it under a new id.
    virtual bool createSession(nxf::CHandle<CSession>& out, int argument);
    virtual nxf::CHandle<CSession> find(int32_t id);
    // False when the id is not registered (0 never is).
    virtual bool remove(int32_t id);
    // Flushes the queued sends of every registered session's connection.
    void update(const nxf::CDateTime& time);

    nxf::CHandle<CSessionEvent> getSessionEvent();
    void setSessionEvent(const nxf::CHandle<CSessionEvent>& event);

private:
    nxf::CLightLock _lock;
    std::unordered_map<int32_t, nxf::CHandle<CSession>> _sessions;
    nxf::CHandle<CSessionEvent> _event;
};

} // namespace nxe
