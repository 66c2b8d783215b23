/*
 * Ties a client session to its communicator and its keep-alive proxy, which both hold handles back
 * to it. close() undoes the communicator link, then the proxy, then runs the base close, while a
 * local handle keeps the session alive.
 */
#include "nxe/session/CClientSession.h"

#include "nxe/communicator/CCommunicator.h"
#include "nxe/keepactive/proxy/IKeepActive.h"
#include "nxe/rmiconnection/CRMIConnection.h"

namespace nxe {

CClientSession::CClientSession() : CSession(true) {
    nxf::CHandle<nxe_proxy::Engine::RMI::IKeepActive> proxy(new nxe_proxy::Engine::RMI::IKeepActive);
    // The proxy and the session hold each other until close() drops the proxy.
    proxy->setSession(nxf::CHandle<CSession>(this));
    _keepAliveProxy = proxy;
}

CClientSession::~CClientSession() = default;

nxf::CHandle<CCommunicator> CClientSession::getCommunicator() {
    nxf::CLightLockGuard guard(_clientLock);
    return _communicator;
}

void CClientSession::setCommunicator(const nxf::CHandle<CCommunicator>& communicator) {
    nxf::CHandle<CCommunicator> old;
    nxf::CHandle<CRMIConnection> connection;
    {
        nxf::CLightLockGuard guard(_clientLock);
        if (_communicator == communicator)
            return;
        old = _communicator;
        _communicator = communicator;
        // getConnection() takes the base _lock, so the order is _clientLock before _lock; the
        // reverse order elsewhere could deadlock.
        connection = getConnection();
    }
    if (connection)
        connection->close();
    if (communicator)
        communicator->setSession(nxf::CHandle<CSession>(this));
}

nxf::CHandle<nxe_proxy::Engine::RMI::IKeepActive> CClientSession::getKeepAliveProxy() {
    nxf::CLightLockGuard guard(_clientLock);
    return _keepAliveProxy;
}

int CClientSession::close() {
    nxf::CHandle<CSession> self(this);
    nxf::CHandle<CCommunicator> former = getCommunicator();
    if (!former)
        return 0;
    setCommunicator(nxf::CHandle<CCommunicator>());
    // Another session may have taken the communicator over meanwhile; its link must stay.
    if (former->getSession().get() == this)
        former->setSession(nxf::CHandle<CSession>());
    nxf::CHandle<nxe_proxy::Engine::RMI::IKeepActive> proxy;
    {
        nxf::CLightLockGuard guard(_clientLock);
        // Swapped out under the lock, so that the release, which may free objects, happens after
        // it.
        proxy.swap(_keepAliveProxy);
    }
    proxy.reset();
    return CSession::close();
}

void CClientSession::keepActive() {
    nxf::CHandle<nxe_proxy::Engine::RMI::IKeepActive> proxy = getKeepAliveProxy();
    if (proxy)
        proxy->keepActive(nxf::CHandle<CRMIObject>());
}

} // namespace nxe
