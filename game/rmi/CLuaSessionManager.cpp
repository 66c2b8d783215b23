/*
 * Keeps the script sessions by id, each with the event object that reports to its handler.
 * createSession() refreshes a known session, replaces it or opens a new one through the
 * communicator manager; abandon() and forget() take it out again, and the counters look up its
 * current connection. Handlers run inside these calls and may come back into the manager or
 * destroy it, so entries are added or erased before the handler concerned is called.
 */
#include "game/rmi/CLuaSessionManager.h"

#include <lua.hpp>

#include <memory>

#include "base/Log.h"
#include "game/rmi/CLuaConnectionEvent.h"
#include "game/rmi/LuaRmiScript.h"
#include "nxe/communicator/CCommunicator.h"
#include "nxe/communicator/CCommunicatorManager.h"
#include "nxe/rmiconnection/CRMIConnection.h"
#include "nxe/session/CClientSession.h"
#include "nxf/protocol/CNxfGroupProtocol.h"
#include "nxf/protocol/CTGWNxfProtocol.h"
#include "scripting/LuaStack.h"

namespace {

CLuaSessionManager* s_instance = nullptr;

constexpr int32_t kCompressThreshold = 4096;

// Only the boolean true counts: scripts that set a number or a text get plain framing.
bool gatewayFraming() {
    gx::LuaStack* stack = LuaRmiScript::stack();
    if (stack == nullptr)
        return false;
    lua_State* L = stack->getLuaState();
    lua_getglobal(L, "__IS_TX__");
    // The type test is needed because lua_toboolean() alone takes the number 0 and an empty text
    // as true.
    const bool on = lua_isboolean(L, -1) && lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return on;
}

// Wraps a frame protocol in a group protocol; the gateway kind is also told the endpoint. The
// script global is read on each call, so changing it affects only protocols made later.
nxf::CProtocol* makeProtocol(const std::string& endpoint) {
    const int32_t limit = nxe::CCommunicator::kFrameLimit;
    nxf::CNxfProtocol* frames;
    if (gatewayFraming()) {
        auto* gateway = new nxf::CTGWNxfProtocol(limit, limit, false, kCompressThreshold, true);
        gateway->setForwardHost(endpoint);
        frames = gateway;
    } else {
        frames = new nxf::CNxfProtocol(limit, limit, false, kCompressThreshold, false);
    }
    return new nxf::CNxfGroupProtocol(nxe::CCommunicator::kGroupLimit, frames, 0, 0);
}

// Empty when the session is not a client session, so callers test the handle before use.
nxf::CHandle<nxe::CCommunicator> communicatorOf(const nxf::CHandle<nxe::CSession>& session) {
    auto* client = dynamic_cast<nxe::CClientSession*>(session.get());
    return client != nullptr ? client->getCommunicator() : nxf::CHandle<nxe::CCommunicator>();
}

} // namespace

CLuaSessionManager* CLuaSessionManager::getInstance() {
    if (s_instance == nullptr)
        s_instance = new CLuaSessionManager;
    return s_instance;
}

void CLuaSessionManager::destroyInstance() {
    CLuaSessionManager* old = s_instance;
    // Cleared before the delete, since the destructor reports closes to the scripts: a handler
    // that asks for the manager then gets a new one, not the one being destroyed.
    s_instance = nullptr;
    delete old;
}

CLuaSessionManager::~CLuaSessionManager() {
    try {
        // abandon() erases the entry before it reports, so the loop moves on, and begin() is taken
        // afresh because the old iterator is no longer valid.
        while (!_sessions.empty())
            abandon(_sessions.begin()->first);
    } catch (...) {
    }
}

void CLuaSessionManager::removeCommunicator(const std::string& endpoint) {
    nxf::CHandle<nxe::CCommunicator> removed;
    nxe::CCommunicatorManager::instance()->remove(endpoint, removed);
}

// Answers true only when a session is newly entered in the map. A known id with the same endpoint
// gets the new handler and answers false, although the session stays usable.
bool CLuaSessionManager::createSession(int handler, int id, const std::string& endpoint) {
    // Reports to the scripts below may destroy this manager: each is made through handles of
    // its own, and nothing of the manager is touched after one when it is gone.
    const std::weak_ptr<char> alive = _alive;
    auto known = _sessions.find(id);
    if (known != _sessions.end()) {
        const nxf::CHandle<CLuaConnectionEvent> knownEvent = known->second.event;
        const nxf::CHandle<nxe::CSession> knownSession = known->second.session;
        if (knownEvent->getEndpoint() == endpoint) {
            knownEvent->setHandler(handler);
            nxf::CHandle<nxe::CCommunicator> communicator = communicatorOf(knownSession);
            nxf::CHandle<nxe::CRMIConnection> connection = knownSession->getConnection();
            // A live connection is announced to the new handler at once. One still being made is
            // left to finish, and otherwise a new attempt starts.
            if (communicator && communicator->isConnected() && connection)
                knownEvent->onConnected(connection, knownSession);
            else if (communicator && !communicator->isConnecting())
                communicator->connect();
            return false;
        }
        abandon(id);
        // No event owns the new handler id yet, so it has to be released by hand here.
        if (alive.expired()) {
            LuaRmiScript::releaseHandler(handler);
            return false;
        }
    }

    // From here the event owns the handler id, so the early returns below need no release of their
    // own.
    nxf::CHandle<CLuaConnectionEvent> event(new CLuaConnectionEvent(handler, id, endpoint));
    if (endpoint.empty()) {
        gx::log("RMI session %d: no endpoint to connect to", id);
        return false;
    }
    nxf::CHandle<nxe::CSession> session;
    if (!nxe::CCommunicatorManager::instance()->createSession(id, endpoint, session, event) || !session) {
        gx::log("RMI session %d: no session for %s", id, endpoint.c_str());
        return false;
    }
    nxf::CHandle<nxe::CCommunicator> communicator = communicatorOf(session);
    // The communicator manager can hand back a session that exists already: if id 3 holds the
    // endpoint and id 7 asks for it, the script id is 3 and the request is refused.
    if (!communicator || session->getScriptId() != id || communicator->getEndpoint() != endpoint) {
        // Two ids on one session would send both ids' events to the first id's handler.
        gx::log("RMI session %d refused: %s is in use by session %d", id, endpoint.c_str(),
                session->getScriptId());
        return false;
    }
    // A session the scripts forgot with removeSession keeps its event: it gets the new handler.
    nxf::CHandle<CLuaConnectionEvent> owner(
        dynamic_cast<CLuaConnectionEvent*>(communicator->getConnectionEvent().get()));
    if (!owner) {
        gx::log("RMI session %d refused: %s is not a script session", id, endpoint.c_str());
        return false;
    }
    // Taking the id leaves the new event with 0; otherwise its destructor would release the
    // handler that the older event now uses.
    if (owner != event)
        owner->setHandler(event->takeHandler());

    communicator->setProtocols(makeProtocol(endpoint), nullptr);
    // Read before connect(), so that only a connection that was already up is announced by hand
    // below.
    const bool connected = communicator->isConnected();
    if (!connected && !communicator->isConnecting() && communicator->connect() == -1) {
        gx::log("RMI session %d: cannot connect to %s", id, endpoint.c_str());
        removeCommunicator(endpoint);
        return false;
    }
    // Known before the handler hears of the live connection, which it may close at once.
    _sessions[id] = Entry{session, owner};
    if (connected) {
        nxf::CHandle<nxe::CRMIConnection> connection = session->getConnection();
        if (connection)
            owner->onConnected(connection, session);
    }
    return true;
}

void CLuaSessionManager::removeSession(int id) {
    // Drops just the map entry. The communicator stays, and createSession() with the same id and
    // endpoint can take it up again.
    _sessions.erase(id);
}

void CLuaSessionManager::abandon(int id) {
    auto known = _sessions.find(id);
    if (known == _sessions.end())
        return;
    // A copy, because the erase destroys the original while session and event are still needed.
    // Erasing and removing the communicator come before the report, so a handler may open the same
    // id again from within it.
    const Entry entry = known->second;
    _sessions.erase(known);
    nxf::CHandle<nxe::CRMIConnection> connection = entry.session->getConnection();
    removeCommunicator(entry.event->getEndpoint());
    entry.event->abandon(connection, entry.session);
}

void CLuaSessionManager::forget(int id, const CLuaConnectionEvent* event) {
    auto known = _sessions.find(id);
    // The id may belong to a newer session by now, and the late close of an older event must not
    // remove that one.
    if (known == _sessions.end() || known->second.event.get() != event)
        return;
    // Copied because getEndpoint() returns a reference into the event, and the erased entry may
    // hold the last handle to it.
    const std::string endpoint = event->getEndpoint();
    _sessions.erase(known);
    removeCommunicator(endpoint);
}

nxf::CHandle<nxe::CSession> CLuaSessionManager::getSession(int id) const {
    auto known = _sessions.find(id);
    return known != _sessions.end() ? known->second.session : nxf::CHandle<nxe::CSession>();
}

nxf::CHandle<nxe::CRMIConnection> CLuaSessionManager::connectionOf(int id) const {
    nxf::CHandle<nxe::CSession> session = getSession(id);
    // An unknown id and a session without a connection both give an empty handle, which the
    // counters below answer with 0.
    return session ? session->getConnection() : nxf::CHandle<nxe::CRMIConnection>();
}

int64_t CLuaSessionManager::getSendSize(int id) {
    nxf::CHandle<nxe::CRMIConnection> connection = connectionOf(id);
    return connection ? connection->getSendSize() : 0;
}

int64_t CLuaSessionManager::getRecvSize(int id) {
    nxf::CHandle<nxe::CRMIConnection> connection = connectionOf(id);
    return connection ? connection->getRecvSize() : 0;
}

int CLuaSessionManager::getNumPacketReceived(int id) {
    nxf::CHandle<nxe::CRMIConnection> connection = connectionOf(id);
    return connection ? connection->getFrameCount() : 0;
}

void CLuaSessionManager::clearPacketReceived(int count, int id) {
    nxf::CHandle<nxe::CRMIConnection> connection = connectionOf(id);
    // Without a connection there is no counter to reduce, and the request is dropped.
    if (connection)
        connection->consumeFrameCount(count);
}
