/*
 * Turns the callbacks of one connection into calls of one script handler. Each callback runs the
 * inherited handling first, then report() pushes five values and calls the handler. The object
 * owns the handler id and releases it when it is replaced or the object dies, unless takeHandler()
 * gave it away.
 */
#include "game/rmi/CLuaConnectionEvent.h"

#include "game/rmi/CLuaSessionManager.h"
#include "game/rmi/LuaRmiScript.h"
#include "nxe/incoming/CIncomming.h"
#include "nxe/rmiconnection/CRMIConnection.h"
#include "scripting/LuaStack.h"

CLuaConnectionEvent::CLuaConnectionEvent(int handler, int sessionId, const std::string& endpoint)
    : _handler(handler), _sessionId(sessionId), _endpoint(endpoint) {}

CLuaConnectionEvent::~CLuaConnectionEvent() {
    try {
        LuaRmiScript::releaseHandler(_handler);
    } catch (...) {
    }
}

void CLuaConnectionEvent::setHandler(int handler) {
    // Releasing here would kill the id that stays in use.
    if (handler == _handler)
        return;
    LuaRmiScript::releaseHandler(_handler);
    _handler = handler;
}

int CLuaConnectionEvent::takeHandler() {
    const int handler = _handler;
    _handler = 0;
    return handler;
}

void CLuaConnectionEvent::report(int event, int code, int extra) {
    if (_silenced)
        return;
    gx::LuaStack* stack = LuaRmiScript::stack();
    if (stack == nullptr || _handler == 0)
        return;
    // The order of the pushes is the handler's parameter list, and their number must match the 5
    // given to call().
    stack->clean();
    stack->pushInt(_sessionId);
    stack->pushInt(event);
    stack->pushInt(code);
    stack->pushString(_endpoint.data(), static_cast<int>(_endpoint.size()));
    stack->pushInt(extra);
    LuaRmiScript::call(_handler, 5);
}

void CLuaConnectionEvent::onConnected(const nxf::CHandle<nxe::CRMIConnection>& connection,
                                      const nxf::CHandle<nxe::CSession>& session) {
    // Held calls first: calls the handler makes on event 1 must leave after them.
    nxe::CRMIConnectionEvent::onConnected(connection, session);
    report(kConnected, 0, 0);
}

void CLuaConnectionEvent::onClose(const nxf::CHandle<nxe::CRMIConnection>& connection) {
    // The manager's entry holds a handle to this object and forget() erases it; this handle keeps
    // the members valid for the report.
    nxf::CHandle<CLuaConnectionEvent> self(this);
    nxe::CRMIConnectionEvent::onClose(connection);
    // After abandon() the id may already stand for a newer session.
    if (_silenced)
        return;
    const int frames = connection ? connection->getFrameCount() : 0;
    // Forgotten before the report, so the handler may open the session again at once.
    CLuaSessionManager::getInstance()->forget(_sessionId, this);
    report(kClosed, 0, frames);
}

void CLuaConnectionEvent::onConnectError(const std::string& endpoint,
                                         const nxf::CHandle<nxe::CSession>& session, int error) {
    nxe::CRMIConnectionEvent::onConnectError(endpoint, session, error);
    report(kConnectError, error, 0);
}

void CLuaConnectionEvent::abandon(const nxf::CHandle<nxe::CRMIConnection>& connection,
                                  const nxf::CHandle<nxe::CSession>& session) {
    nxf::CHandle<CLuaConnectionEvent> self(this);
    // Also the calls held while connecting: nothing will ever send them now.
    if (session)
        nxe::CIncomming().proccessCloseException(session);
    report(kClosed, 0, connection ? connection->getFrameCount() : 0);
    // Set only after the report, because report() says nothing once it is true.
    _silenced = true;
}
