#pragma once

#include "nxf/base/CHandle.h"
#include "nxf/base/CLightLock.h"
#include "nxf/timerqueue/IEventHandler.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace nxe {

class CRMIConnection;
class CRMIObject;
class CRMIObjectBind;

// Local objects of a server-side session by object id.
using ObjectTable = std::map<uint16_t, nxf::CHandle<CRMIObject>>;

// The call context between this process and one peer: its current connection, the calls
// waiting for a reply, the calls made while there was no connection, and its ids and flags.
class CSession : public nxf::IEventHandler {
public:
    using Callback = nxf::CHandle<CRMIObjectBind>;
    using CallbackList = std::vector<Callback>;

    explicit CSession(bool client);
    // Lets the held and pending calls go without calling them.
    ~CSession() override;

    // May be empty.
    nxf::CHandle<CRMIConnection> getConnection();
    int setConnection(const nxf::CHandle<CRMIConnection>& connection);

    bool isClient() const { return _client != 0; }
    bool isClosed();
    virtual bool isOffline();
    // The engine id given by the session manager; 0 while unregistered.
    int32_t getId();
    void setId(int32_t id);
    // The id under which the channel manager keeps the session; 0 for none.
    int32_t getScriptId();
    void setScriptId(int32_t id);
    virtual void setOfflineTime(int32_t seconds);

    // Enters the callback as pending under a new request id and answers it; -1 when every
    // id is taken. Ids run 1, 2, ... 2147483647, -2147483648, 1, ..., skipping pending ones.
    int32_t prepare(const Callback& callback);
    // Takes a pending call out of the pending and held replies.
    bool takeCallback(int32_t requestId, Callback& out);
    // The same, dropping the call: 1 when it was pending, 0 otherwise.
    int removeCallback(int32_t requestId);
    // Keeps a call made while disconnected: one-way calls always, reply calls while pending.
    bool hold(const Callback& callback);
    // Held replies still pending (in id order), then held one-way calls; both holdings empty.
    void collectHeld(CallbackList& out);
    // Every pending call in id order; the pending and held replies empty.
    void collectPending(CallbackList& out);

    nxf::CHandle<CRMIObject> findObject(int32_t objectId);
    void setObjects(const ObjectTable& objects);
    void setAttached(const nxf::CHandle<nxf::CRefShared>& attached);
    nxf::CHandle<nxf::CRefShared> getAttached();

    // The connection ended: a client session only lets it go; a server session closes or
    // goes offline. 0 when there was no connection.
    int onConnectionLost();

    // Flushes and closes the connection after a delay, leaves the managers; 1.
    virtual int close();
    // A server session keeps its place for the hold time, then closes.
    virtual int offline(int32_t holdSeconds);
    // Hands the calls held here and the server-side tables over to a session that takes
    // this one's place.
    virtual int cloneSession(const nxf::CHandle<CSession>& sessionNew);

    // Timer 0: the offline hold time is over.
    int handleTimeout(const nxf::CDateTime& now, int64_t id) override;

    // Delay before the connection of a closed session is closed, in milliseconds.
    static constexpr int32_t kCloseAfterMsec = 500;

protected:
    int32_t lastRequestId();
    void setLastRequestId(int32_t id);

private:
    nxf::CLightLock _lock;
    std::map<int32_t, Callback> _pending;
    nxf::CHandle<nxf::CRefShared> _attached;
    nxf::CHandle<CRMIConnection> _connection;
    std::unordered_map<std::string, nxf::CHandle<nxf::CRefShared>> _named;
    ObjectTable _objects;
    std::map<int32_t, Callback> _heldReplies;
    CallbackList _heldOneWay;
    uint8_t _client;
    uint8_t _closed = 0;
    uint8_t _offline = 0;
    int32_t _id = 0;
    int32_t _scriptId = 0;
    int32_t _offlineSeconds = 0;
    int32_t _lastRequestId = 0;
};

} // namespace nxe
