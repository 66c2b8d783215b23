/*
 * Keeps the calls between this process and one peer while connections come and go. prepare()
 * enters a call under a fresh request id and takeCallback() takes it out again; hold() parks calls
 * for later and collectHeld() hands them back. When the connection is lost, a client session just
 * lets it go, while a server session closes or goes offline on a reactor timer whose expiry closes
 * it. One lock guards the state, and calls into connections, managers and the reactor are made
 * outside it.
 */
#include "nxe/session/CSession.h"

#include "nxe/base/CAssert.h"
#include "nxe/outgoing/CChannelManager.h"
#include "nxe/rmiconnection/CRMIConnection.h"
#include "nxe/rmiobject/CRMIObjectBind.h"
#include "nxe/session/CSessionEvent.h"
#include "nxe/session/CSessionManager.h"
#include "nxf/memory/CCountHandler.h"
#include "nxf/reactor/CReactor.h"

#include <utility>

namespace nxe {

namespace {

nxf::CCountHandler liveSessions("CSession");

constexpr size_t kNamedBuckets = 193;
constexpr int64_t kOfflineTimer = 0;

// The id after `id`: 1 after a negative id, otherwise one more in 32-bit two's complement.
int32_t nextRequestId(int32_t id) {
    if (id < 0)
        return 1;
    // Unsigned addition avoids undefined signed overflow: 2147483647 becomes -2147483648, and the
    // id after that is 1. So 0, which marks a call without a reply, never comes out.
    return int32_t(uint32_t(id) + 1u);
}

} // namespace

CSession::CSession(bool client) : _named(kNamedBuckets), _client(client ? 1 : 0) {
    _named.max_load_factor(1.0f);
    liveSessions.increment();
}

CSession::~CSession() {
    liveSessions.decrement();
}

nxf::CHandle<CRMIConnection> CSession::getConnection() {
    nxf::CLightLockGuard guard(_lock);
    return _connection;
}

int CSession::setConnection(const nxf::CHandle<CRMIConnection>& connection) {
    // Outlives the guard, so a last release of the former connection runs without the lock.
    nxf::CHandle<CRMIConnection> old;
    {
        nxf::CLightLockGuard guard(_lock);
        old = _connection;
        _connection = connection;
    }
    return 1;
}

bool CSession::isClosed() {
    nxf::CLightLockGuard guard(_lock);
    return _closed != 0;
}

bool CSession::isOffline() {
    nxf::CLightLockGuard guard(_lock);
    return _offline != 0;
}

int32_t CSession::getId() {
    nxf::CLightLockGuard guard(_lock);
    return _id;
}

void CSession::setId(int32_t id) {
    nxf::CLightLockGuard guard(_lock);
    _id = id;
}

int32_t CSession::getScriptId() {
    nxf::CLightLockGuard guard(_lock);
    return _scriptId;
}

void CSession::setScriptId(int32_t id) {
    nxf::CLightLockGuard guard(_lock);
    _scriptId = id;
}

void CSession::setOfflineTime(int32_t seconds) {
    nxf::CLightLockGuard guard(_lock);
    _offlineSeconds = seconds;
}

int32_t CSession::lastRequestId() {
    nxf::CLightLockGuard guard(_lock);
    return _lastRequestId;
}

void CSession::setLastRequestId(int32_t id) {
    nxf::CLightLockGuard guard(_lock);
    _lastRequestId = id;
}

// Searches on from the last id and records each id it tries. With last id 5 and 6 still pending, 6
// is skipped and 7 is returned. The search and the entry share one lock, so two threads cannot get
// the same id.
int32_t CSession::prepare(const Callback& callback) {
    nxf::CLightLockGuard guard(_lock);
    const int32_t start = _lastRequestId;
    int32_t id = start;
    for (;;) {
        id = nextRequestId(id);
        _lastRequestId = id;
        if (id == start)
            return -1;
        if (_pending.find(id) == _pending.end()) {
            _pending.emplace(id, callback);
            return id;
        }
    }
}

// Finding and erasing happen under one lock, so of two threads racing for the same id only one
// gets true.
bool CSession::takeCallback(int32_t requestId, Callback& out) {
    // Declared before the guard, so the held call is released after the unlock.
    Callback held;
    nxf::CLightLockGuard guard(_lock);
    auto it = _pending.find(requestId);
    if (it == _pending.end())
        return false;
    out = it->second;
    _pending.erase(it);
    // The parked entry has to go too; left behind, it could be taken for a later call that gets
    // the same id after the ids wrap.
    auto heldIt = _heldReplies.find(requestId);
    if (heldIt != _heldReplies.end()) {
        held = heldIt->second;
        _heldReplies.erase(heldIt);
    }
    return true;
}

int CSession::removeCallback(int32_t requestId) {
    Callback dropped;
    return takeCallback(requestId, dropped) ? 1 : 0;
}

bool CSession::hold(const Callback& callback) {
    if (!callback)
        return false;
    const int32_t requestId = callback->getRequestId();
    nxf::CLightLockGuard guard(_lock);
    // Calls without a request id, or with another send mark, have no pending entry to check and
    // simply queue in order.
    if (requestId == 0 || callback->getSendMark() != CRMIObjectBind::kSendCall) {
        _heldOneWay.push_back(callback);
        return true;
    }
    // No longer pending means the call has already been taken out, so sending it later would serve
    // nobody.
    if (_pending.find(requestId) == _pending.end())
        return false;
    _heldReplies[requestId] = callback;
    return true;
}

// Appends to the list and leaves the pending table alone, so replies can still be matched after
// sending. With replies 3 and 5 held, only 5 pending and one one-way call, the result is 5, then
// the one-way call; 3 is dropped.
void CSession::collectHeld(CallbackList& out) {
    std::map<int32_t, Callback> replies;
    CallbackList oneWay;
    {
        nxf::CLightLockGuard guard(_lock);
        replies.swap(_heldReplies);
        oneWay.swap(_heldOneWay);
        for (auto& entry : replies)
            if (_pending.find(entry.first) != _pending.end())
                out.push_back(entry.second);
    }
    for (Callback& callback : oneWay)
        out.push_back(std::move(callback));
}

void CSession::collectPending(CallbackList& out) {
    std::map<int32_t, Callback> pending;
    std::map<int32_t, Callback> replies;
    {
        nxf::CLightLockGuard guard(_lock);
        pending.swap(_pending);
        // hold() takes a reply call only if its id is pending, so returning these as well would
        // list calls twice. Held one-way calls stay where they are.
        replies.swap(_heldReplies);
    }
    for (auto& entry : pending)
        out.push_back(std::move(entry.second));
}

nxf::CHandle<CRMIObject> CSession::findObject(int32_t objectId) {
    // Checked before the narrowing cast, which would turn 65537 into 1 and find a different
    // object.
    if (objectId < 0 || objectId > 0xFFFF)
        return nxf::CHandle<CRMIObject>();
    nxf::CLightLockGuard guard(_lock);
    auto it = _objects.find(uint16_t(objectId));
    return it == _objects.end() ? nxf::CHandle<CRMIObject>() : it->second;
}

void CSession::setObjects(const ObjectTable& objects) {
    // Copying first keeps the locked part down to a swap, and the old table is released after the
    // unlock.
    ObjectTable copy(objects);
    nxf::CLightLockGuard guard(_lock);
    _objects.swap(copy);
}

void CSession::setAttached(const nxf::CHandle<nxf::CRefShared>& attached) {
    nxf::CHandle<nxf::CRefShared> old;
    nxf::CLightLockGuard guard(_lock);
    old = _attached;
    _attached = attached;
}

nxf::CHandle<nxf::CRefShared> CSession::getAttached() {
    nxf::CLightLockGuard guard(_lock);
    return _attached;
}

int CSession::onConnectionLost() {
    nxf::CHandle<CSession> self(this);
    nxf::CHandle<CRMIConnection> connection;
    // Hides the method of the same name, which is why the call below is written with this->.
    bool offline;
    int32_t holdSeconds;
    {
        nxf::CLightLockGuard guard(_lock);
        if (!_connection)
            return 0;
        if (_client) {
            // A client session stays as it is: its next call reconnects.
            connection.swap(_connection);
            return 1;
        }
        // A session already offline closes. Otherwise a hold time of 30 takes it offline for 30
        // seconds and 0 closes it at once.
        offline = _offline != 0;
        holdSeconds = _offlineSeconds;
    }
    if (offline)
        close();
    else if (holdSeconds >= 1)
        this->offline(holdSeconds);
    else
        close();
    nxf::CLightLockGuard guard(_lock);
    // close() leaves _connection set, so it is let go here; the local handle is released after the
    // unlock.
    connection.swap(_connection);
    return 1;
}

int CSession::close() {
    // Leaving the channel manager may drop the last other handle to this session.
    nxf::CHandle<CSession> self(this);
    nxf::CHandle<CRMIConnection> connection;
    int32_t id;
    {
        nxf::CLightLockGuard guard(_lock);
        connection = _connection;
        id = _id;
    }
    if (connection) {
        // What the session queued still leaves before the connection goes.
        connection->flush();
        connection->closeAfter(kCloseAfterMsec);
    }
    // Reports the removal if the session is registered and not offline. After offline() the id is
    // already gone from the manager, so this does nothing and handleTimeout() reports instead.
    CSessionManager::instance()->remove(id);
    std::unordered_map<std::string, nxf::CHandle<nxf::CRefShared>> named;
    int32_t scriptId;
    {
        nxf::CLightLockGuard guard(_lock);
        // The local copies keep the objects alive while the member is cleared, so none is
        // destroyed under the lock.
        for (auto& entry : _named)
            named.emplace(entry.first, entry.second);
        _named.clear();
        scriptId = _scriptId;
        // Zeroed in the same locked step as the read, so a repeated close does not remove the id
        // again.
        _scriptId = 0;
    }
    if (scriptId != 0)
        CChannelManager::instance()->remove(scriptId);
    nxf::CLightLockGuard guard(_lock);
    // Set last: isClosed() turns true only once the session has left the managers.
    _closed = 1;
    return 1;
}

int CSession::offline(int32_t holdSeconds) {
    nxf::CHandle<CSession> self(this);
    nxf::CHandle<CRMIConnection> connection;
    int32_t id;
    {
        nxf::CLightLockGuard guard(_lock);
        if (!NXE_ASSERT(!_offline, "false"))
            return 0;
        connection = _connection;
        id = _id;
    }
    if (connection) {
        connection->flush();
        connection->closeAfter(kCloseAfterMsec);
        nxf::CLightLockGuard guard(_lock);
        // Drops only the connection just flushed; one set by another thread meanwhile stays.
        if (_connection == connection)
            _connection.reset();
    }
    nxf::CReactor* reactor = nxf::CReactor::instance();
    const nxf::CHandle<nxf::IEventHandler> handler(this);
    // A leftover timer would otherwise end the new hold time early.
    reactor->cancelAll(handler);
    // Widened before multiplying: 3000000 seconds make 3000000000 ms, too much for 32 bits. Zero
    // or less expires without delay.
    const int64_t holdMsec = holdSeconds > 0 ? int64_t(holdSeconds) * 1000 : 0;
    reactor->schedule(handler, kOfflineTimer, nxf::CInterval(holdMsec), nxf::CInterval(0));
    {
        nxf::CLightLockGuard guard(_lock);
        // Must come before remove(), which checks isOffline() and then skips the removal event and
        // keeps the attached object for the hold time.
        _offline = 1;
    }
    CSessionManager::instance()->remove(id);
    return 1;
}

// Ends the hold time. offline() left the manager without an event, so the removal is reported
// here, and the attached object is dropped last so that the event handler can still read it.
int CSession::handleTimeout(const nxf::CDateTime&, int64_t) {
    nxf::CHandle<CSession> self(this);
    nxf::CReactor::instance()->cancelAll(nxf::CHandle<nxf::IEventHandler>(this));
    close();
    nxf::CHandle<CSessionEvent> event = CSessionManager::instance()->getSessionEvent();
    if (event)
        event->onSessionRemoved(self);
    setAttached(nxf::CHandle<nxf::CRefShared>());
    return 0;
}

// Moves the held calls and copies the tables, attached object, script id and offline time; pending
// calls, connection and engine id stay here. The two locks are taken one after the other, never
// nested, so sessions cloning into each other cannot deadlock.
int CSession::cloneSession(const nxf::CHandle<CSession>& sessionNew) {
    if (!NXE_ASSERT(sessionNew && this != sessionNew.get(), "this != sessionNew.get()"))
        return 0;
    nxf::CHandle<nxf::CRefShared> attached;
    std::unordered_map<std::string, nxf::CHandle<nxf::CRefShared>> named;
    ObjectTable objects;
    std::map<int32_t, Callback> heldReplies;
    CallbackList heldOneWay;
    int32_t scriptId;
    int32_t offlineSeconds;
    {
        nxf::CLightLockGuard guard(_lock);
        attached = _attached;
        named = _named;
        objects = _objects;
        heldReplies.swap(_heldReplies);
        heldOneWay.swap(_heldOneWay);
        scriptId = _scriptId;
        offlineSeconds = _offlineSeconds;
    }
    {
        CSession& target = *sessionNew;
        nxf::CLightLockGuard guard(target._lock);
        target._attached = attached;
        target._named = named;
        target._named.max_load_factor(named.max_load_factor());
        target._objects = objects;
        // A reply the target already holds under the same id is replaced, while its own one-way
        // calls stay ahead of the moved ones.
        for (auto& entry : heldReplies)
            target._heldReplies[entry.first] = entry.second;
        target._heldOneWay.insert(target._heldOneWay.end(), heldOneWay.begin(), heldOneWay.end());
        target._scriptId = scriptId;
        target._offlineSeconds = offlineSeconds;
    }
    for (auto& entry : heldReplies)
        entry.second->setSession(sessionNew);
    for (Callback& callback : heldOneWay)
        callback->setSession(sessionNew);
    return 1;
}

} // namespace nxe
