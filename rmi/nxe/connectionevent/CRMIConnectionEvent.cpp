/*
 * Turns connection reports into outcomes for the calls of a session. A successful connect writes
 * the held calls through COutgoing::sendHeld, while failures and closes go through CIncomming to
 * the callbacks. Connects and connect failures concern client sessions alone, because the calls
 * are held there. The session's event lock is shared with COutgoing, which decides under it
 * whether to hold a call.
 */
#include "nxe/connectionevent/CRMIConnectionEvent.h"

#include "nxe/base/CAssert.h"
#include "nxe/communicator/CCommunicator.h"
#include "nxe/incoming/CIncomming.h"
#include "nxe/outgoing/COutgoing.h"
#include "nxe/rmiconnection/CRMIConnection.h"
#include "nxe/rmiobject/CRMIObjectBind.h"
#include "nxe/session/CClientSession.h"
#include "nxf/base/CException.h"

#include <mutex>

namespace nxe {

void CRMIConnectionEvent::onConnected(const nxf::CHandle<CRMIConnection>& connection,
                                      const nxf::CHandle<CSession>& session) {
    if (!NXE_ASSERT(connection && session, "false"))
        return;
    // Other sessions hold no calls, so there is nothing to resend for them.
    auto* client = dynamic_cast<CClientSession*>(session.get());
    if (!client)
        return;
    // Filled under the lock and delivered once it is released, so no callback runs while the event
    // lock is held.
    CSession::CallbackList failed;
    {
        // A call made meanwhile cannot fall between collecting and resending.
        std::lock_guard<nxf::CLightLock> guard(client->eventLock());
        COutgoing::sendHeld(session, connection, failed);
        nxf::CHandle<CCommunicator> communicator = client->getCommunicator();
        if (communicator)
            communicator->setConnecting(false);
    }
    CIncomming().deliverException(session, failed, nxf::CConnectionWriteException());
}

void CRMIConnectionEvent::onClose(const nxf::CHandle<CRMIConnection>& connection) {
    if (!connection)
        return;
    nxf::CHandle<CSession> session = connection->getSession();
    if (session)
        CIncomming().proccessCloseException(session);
}

void CRMIConnectionEvent::onConnectError(const std::string&, const nxf::CHandle<CSession>& session, int) {
    // An empty session handle also ends here, as the cast of a null pointer gives null.
    auto* client = dynamic_cast<CClientSession*>(session.get());
    if (!client)
        return;
    CSession::CallbackList held;
    {
        // COutgoing holds calls under this same lock, so none can be added while the list is being
        // collected.
        std::lock_guard<nxf::CLightLock> guard(client->eventLock());
        session->collectHeld(held);
    }
    // Delivered after the lock: a callback may make the next call at once.
    CIncomming().deliverException(session, held, nxf::CConnectionNotConnectException());
    nxf::CHandle<CCommunicator> communicator = client->getCommunicator();
    if (communicator)
        communicator->setConnecting(false);
}

} // namespace nxe
