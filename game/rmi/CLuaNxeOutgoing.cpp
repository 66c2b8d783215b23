#include "game/rmi/CLuaNxeOutgoing.h"

#include "game/rmi/CLuaNxeSerializestream.h"
#include "game/rmi/CLuaSessionManager.h"
#include "game/rmi/LuaRmiScript.h"
#include "game/rmi/NXELuaRmiFunction.h"
#include "game/rmi/NXELuaRmiObject.h"
#include "nxe/rmiconnection/CRMIConnection.h"
#include "nxe/rmiobject/CRMIObjectBind.h"
#include "nxe/session/CSession.h"
#include "nxf/util/CDateTime.h"

CLuaNxeOutgoing* CLuaNxeOutgoing::getInstance() {
    // Never freed: a pending call may still refer to it while the process ends.
    static CLuaNxeOutgoing* shared = new CLuaNxeOutgoing;
    return shared;
}

CLuaNxeOutgoing::CLuaNxeOutgoing() {
    _header.flag = 1;
}

CLuaNxeOutgoing::~CLuaNxeOutgoing() {
    try {
        clear();
    } catch (...) {
    }
}

void CLuaNxeOutgoing::perpareInvoke(int replyHandler, int exceptionHandler, int sessionId,
                                    uint16_t methodId) {
    CLuaNxeSerializestream* stream = CLuaNxeSerializestream::getInstance(false);
    if (replyHandler == 0 && exceptionHandler == 0) {
        nxe::COutgoing::perpareInvoke(_context, *stream, _header, nxf::CHandle<nxe::CRMIObject>(), _bind, 0);
        stream->setUseBitMark(true);
        return;
    }
    // The function object owns the ids from here on, whatever happens to the call.
    nxf::CHandle<nxe::CRMIObject> callback(new NXELuaRmiFunction(replyHandler, exceptionHandler));
    nxf::CHandle<nxe::CSession> session = CLuaSessionManager::getInstance()->getSession(sessionId);
    if (!session)
        return;
    _session = session;
    _context.session = session;
    _context.connection = session->getConnection();
    _header.methodId = methodId;
    // Writes kind 0 and the header, and arms the call's time-out under a new request id.
    nxe::COutgoing::perpareInvoke(_context, *stream, _header, callback, _bind, 0);
    stream->setUseBitMark(true);
}

void CLuaNxeOutgoing::invokeAsyncInAMIF() {
    if (_session) {
        // Taken out first: a failure delivered at once may run a script that prepares anew.
        const nxe::SRMICallHeader header = _header;
        nxf::CHandle<nxe::CRMIObjectBind> bind = _bind;
        nxe::CContext context;
        context.session = _context.session;
        context.connection = _context.connection;
        clear();
        invoke(context, header, *CLuaNxeSerializestream::getInstance(false), bind);
        return;
    }
    clear();
    LuaRmiScript::invokeError();
}

void CLuaNxeOutgoing::clear() {
    _bind.reset();
    _session.reset();
    _header.requestId = 0;
    _header.methodId = 0;
    _context.time = nxf::CDateTime::current();
    _context.session.reset();
    _context.connection.reset();
}

void CLuaNxeOutgoing::invokeAsyncInAMIO(int handler, int sessionId) {
    (void)CLuaSessionManager::getInstance()->getSession(sessionId);
    if (handler != 0)
        nxf::CHandle<nxe::CRMIObject> dropped(new NXELuaRmiObject(handler));
}
