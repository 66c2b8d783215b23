#pragma once

#include "nxe/keepactive/proxy/IKeepActive.h"
#include "nxe/session/CSession.h"

namespace nxe {

class CCommunicator;

// The client's session: linked to the communicator that connects it, and sending
// keep-alive calls through its own proxy.
class CClientSession : public CSession {
public:
    CClientSession();
    ~CClientSession() override;

    nxf::CHandle<CCommunicator> getCommunicator();
    // Closes the current connection at once when the communicator changes, and makes this
    // the new communicator's session.
    void setCommunicator(const nxf::CHandle<CCommunicator>& communicator);
    nxf::CHandle<nxe_proxy::Engine::RMI::IKeepActive> getKeepAliveProxy();
    // Held while held calls move between the session and a connection.
    nxf::CLightLock& eventLock() { return _eventLock; }

    // Leaves the communicator and drops the proxy, which breaks both handle cycles; a
    // second close answers 0.
    int close() override;
    // Sends one keep-alive call, which expects no reply.
    virtual void keepActive();

private:
    nxf::CLightLock _clientLock;
    nxf::CHandle<CCommunicator> _communicator;
    nxf::CHandle<nxe_proxy::Engine::RMI::IKeepActive> _keepAliveProxy;
    nxf::CLightLock _eventLock;
};

} // namespace nxe
