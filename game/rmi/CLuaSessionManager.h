#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "nxf/base/CHandle.h"

namespace nxe {
class CRMIConnection;
class CSession;
} // namespace nxe

class CLuaConnectionEvent;

// The scripts' sessions, named by small ids of the scripts' own choosing: one id per
// endpoint. Main thread only; it outlives soft restarts.
class CLuaSessionManager {
public:
    static CLuaSessionManager* getInstance();
    // Abandons every session in ascending id order.
    static void destroyInstance();

    CLuaSessionManager() = default;
    ~CLuaSessionManager();
    CLuaSessionManager(const CLuaSessionManager&) = delete;
    CLuaSessionManager& operator=(const CLuaSessionManager&) = delete;

    // Takes over the handler id. True when a new session is connecting (a new id, or an id
    // moved to a new endpoint). False for an id already open on this endpoint (the handler
    // replaces its handler; event 1 again when connected, else a new connect when none runs),
    // for an endpoint that another id uses, and when the connect cannot start.
    bool createSession(int handler, int id, const std::string& endpoint);
    // Forgets the id only; the session and its connection stay.
    void removeSession(int id);
    // Forgets and closes the session: event 2 at once, and only once.
    void abandon(int id);

    // Counters of the session's current connection; 0 for an unknown id or no connection.
    int64_t getSendSize(int id);
    int64_t getRecvSize(int id);
    int getNumPacketReceived(int id);
    // Lowers the frame count by count, not below 0.
    void clearPacketReceived(int count, int id);

    nxf::CHandle<nxe::CSession> getSession(int id) const;
    std::size_t getSessionCount() const { return _sessions.size(); }
    // Forgets the id when it still belongs to this event (its connection closed).
    void forget(int id, const CLuaConnectionEvent* event);

private:
    struct Entry {
        nxf::CHandle<nxe::CSession> session;
        nxf::CHandle<CLuaConnectionEvent> event;
    };

    nxf::CHandle<nxe::CRMIConnection> connectionOf(int id) const;
    // Unregisters the endpoint's communicator, which closes its session.
    static void removeCommunicator(const std::string& endpoint);

    std::map<int, Entry> _sessions;
    // Expires with the manager: a script handler may destroy it while it reports.
    std::shared_ptr<char> _alive = std::make_shared<char>(0);
};
