/*
 * Starts connects to one endpoint and wraps each connected socket in a CRMIConnection that carries
 * the endpoint, session, event and protocols set here. connect() marks an attempt as under way and
 * onConnectError clears the mark; onConnected leaves both flags alone, so after a success they
 * change through the setters. The fields handed out by copy are read under _fieldLock, which lets
 * the event's callback run without it.
 */
#include "nxe/communicator/CCommunicator.h"

#include "nxe/base/CAssert.h"
#include "nxe/communicator/CEndPointParser.h"
#include "nxe/communicator/ICallInterceptor.h"
#include "nxe/connectionevent/IRMIConnectionEvent.h"
#include "nxe/rmiconnection/CRMIConnection.h"
#include "nxe/session/CSession.h"
#include "nxf/net/INetConnectionImpl.h"
#include "nxf/net/SEndPoint.h"
#include "nxf/protocol/CNxfGroupProtocol.h"
#include "nxf/protocol/CNxfProtocol.h"

namespace nxe {

CCommunicator::CCommunicator()
    : _main(new nxf::CNxfGroupProtocol(
          kGroupLimit, new nxf::CNxfProtocol(kFrameLimit, kFrameLimit, false, 4096, false), 0, 0)) {}

CCommunicator::~CCommunicator() {
    delete _firstPacket;
    delete _main;
}

int CCommunicator::connect() {
    nxf::CLightLockGuard guard(_fieldLock);
    // A second call during an attempt reports success without starting another.
    if (_connecting)
        return 0;
    if (_endpoint.empty())
        return -1;
    nxf::SEndPoint record;
    CEndPointParser::parse(record, _endpoint);
    _connecting = 1;
    _connected = 0;
    // _fieldLock is held across this call. The asio back end reports failures from a later poll,
    // not from inside connect, which matters because onConnectError takes the same lock.
    const int result = nxf::INetConnector::connect(record, 0);
    // A refused attempt must drop the mark, or later calls would return 0 and start nothing.
    if (result == -1)
        _connecting = 0;
    return result;
}

bool CCommunicator::onConnected(const nxf::CHandle<nxf::INetConnectionImpl>& connection,
                                nxf::CHandle<nxf::INetConnection>& out) {
    nxf::CProtocol* main;
    nxf::CProtocol* firstPacket;
    {
        nxf::CLightLockGuard guard(_fieldLock);
        // Each connection gets its own clones, so setProtocols can delete the originals while
        // connections live on. Cloning happens under the lock because setProtocols could otherwise
        // delete them midway.
        main = _main ? _main->clone() : nullptr;
        firstPacket = _firstPacket ? _firstPacket->clone() : nullptr;
    }
    nxf::CHandle<CRMIConnection> made(new CRMIConnection(main, firstPacket, CRMIConnection::kClientFlags));
    made->setEndpoint(getEndpoint());
    made->setClient(true);
    made->setImpl(connection);
    made->setConnectionEvent(getConnectionEvent());
    made->setSession(getSession());
    connection->setReadSize(_readSize);
    connection->setSendBufferSize(_sendBufferSize);
    out = made;
    return true;
}

void CCommunicator::onConnectError(int error, int) {
    nxf::CHandle<IRMIConnectionEvent> event = getConnectionEvent();
    if (NXE_ASSERT(event, "connectionEvent"))
        event->onConnectError(getEndpoint(), getSession(), error);
    // The flags change only after the event has run: a connect() made from inside it still finds
    // the mark set and returns 0. A missing event is logged, and the flags are cleared all the
    // same.
    setConnecting(false);
    setConnected(false);
}

std::string CCommunicator::getEndpoint() {
    nxf::CLightLockGuard guard(_fieldLock);
    return _endpoint;
}

void CCommunicator::setEndpoint(const std::string& endpoint) {
    nxf::CLightLockGuard guard(_fieldLock);
    _endpoint = endpoint;
}

nxf::CHandle<CSession> CCommunicator::getSession() {
    nxf::CLightLockGuard guard(_fieldLock);
    return _session;
}

void CCommunicator::setSession(const nxf::CHandle<CSession>& session) {
    // Declared before the guard and so destroyed after it: if this was the last reference, the
    // session's destructor runs with the lock released.
    nxf::CHandle<CSession> old;
    nxf::CLightLockGuard guard(_fieldLock);
    old = _session;
    _session = session;
}

nxf::CHandle<IRMIConnectionEvent> CCommunicator::getConnectionEvent() {
    nxf::CLightLockGuard guard(_fieldLock);
    return _event;
}

void CCommunicator::setConnectionEvent(const nxf::CHandle<IRMIConnectionEvent>& event) {
    nxf::CHandle<IRMIConnectionEvent> old;
    nxf::CLightLockGuard guard(_fieldLock);
    old = _event;
    _event = event;
}

bool CCommunicator::isConnecting() {
    nxf::CLightLockGuard guard(_fieldLock);
    return _connecting != 0;
}

void CCommunicator::setConnecting(bool connecting) {
    nxf::CLightLockGuard guard(_fieldLock);
    _connecting = connecting ? 1 : 0;
}

bool CCommunicator::isConnected() {
    nxf::CLightLockGuard guard(_fieldLock);
    return _connected != 0;
}

void CCommunicator::setConnected(bool connected) {
    nxf::CLightLockGuard guard(_fieldLock);
    _connected = connected ? 1 : 0;
}

nxf::CHandle<ICallInterceptor> CCommunicator::getInterceptor() {
    return _interceptor;
}

void CCommunicator::setProtocols(nxf::CProtocol* main, nxf::CProtocol* firstPacket) {
    nxf::CProtocol* oldMain;
    nxf::CProtocol* oldFirst;
    {
        nxf::CLightLockGuard guard(_fieldLock);
        oldMain = _main;
        oldFirst = _firstPacket;
        _main = main;
        _firstPacket = firstPacket;
    }
    // Passing a protocol that is already held in the same place keeps it instead of deleting it.
    if (oldMain != main)
        delete oldMain;
    if (oldFirst != firstPacket)
        delete oldFirst;
}

} // namespace nxe
