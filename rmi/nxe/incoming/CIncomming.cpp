/*
 * Tracks calls that wait for a reply and ends them when something goes wrong locally. prepare
 * enters a call's bind in the session and arms a reactor timer on it. Later an outcome looks the
 * call up by request id, takes it out and cancels that timer before the callback hears of it. The
 * time-out path has no timer left to cancel and relies on removing the session entry instead.
 * Failures reach the callback through backException, so a throwing callback cannot break the
 * caller's loop.
 */
#include "nxe/incoming/CIncomming.h"

#include "nxe/base/CAssert.h"
#include "nxe/config/CRMIConfig.h"
#include "nxe/rmiobject/CRMIObject.h"
#include "nxe/rmiobject/CRMIObjectBind.h"
#include "nxe/session/CSession.h"
#include "nxf/base/CException.h"
#include "nxf/base/ExceptionCodes.h"
#include "nxf/reactor/CReactor.h"

namespace nxe {

namespace {

// schedule and cancel must be given the same value, or a call's time-out would not be found again.
constexpr int64_t kTimeOutTimer = 0;

// The bind is its own timer handler, so the reactor finds a call's time-out by the bind's address.
nxf::CHandle<nxf::IEventHandler> timerOf(const nxf::CHandle<CRMIObjectBind>& bind) {
    return nxf::CHandle<nxf::IEventHandler>(bind.get());
}

} // namespace

// The answer is 1 on failure too, so callers cannot tell from it whether the call is still
// pending. By then the callback has had its exception, except after a failed check at the top,
// which sets the id to -1 and reports to nobody.
int CIncomming::prepare(const nxf::CHandle<CSession>& session, int32_t& requestId,
                        const nxf::CHandle<CRMIObjectBind>& bind) {
    if (!NXE_ASSERT(session, "session") || !NXE_ASSERT(bind, "objectBind") ||
        !NXE_ASSERT(bind->getObject(), "objectBind->getRMIObject()")) {
        requestId = -1;
        return 1;
    }
    const int32_t id = session->prepare(bind);
    requestId = id;
    if (id > 0) {
        const int scheduled = nxf::CReactor::instance()->schedule(
            timerOf(bind), kTimeOutTimer, nxf::CInterval(CRMIConfig::instance()->getCallTimeout()),
            nxf::CInterval(0));
        if (scheduled != -1) {
            // The time-out and the list form of deliverException look the call up by this id.
            bind->setRequestId(id);
            return 1;
        }
        // Without a timer the call could wait for ever, so it is taken out again and failed at
        // once.
        session->removeCallback(id);
        backException(bind->getObject(), nxf::CException(nxf::kTextScheduleTime, nxf::kCodeUser));
        return 1;
    }
    // -2147483648 follows 2147483647 and is entered like any id; -1 means none was free.
    // Either way the call can never be answered, so it fails now rather than silently.
    session->removeCallback(id);
    backException(bind->getObject(), nxf::CException(nxf::kTextInsertBackObject, nxf::kCodeUser));
    return 1;
}

bool CIncomming::prepareIncomming(const nxf::CHandle<CSession>& session, int32_t requestId,
                                  nxf::CHandle<CRMIObjectBind>& out) {
    // The entry has to come out first, because takeCallback supplies the bind whose timer is
    // cancelled below.
    if (!session || !session->takeCallback(requestId, out) || !out)
        return false;
    return nxf::CReactor::instance()->cancel(timerOf(out), kTimeOutTimer) > 0;
}

void CIncomming::backException(const nxf::CHandle<CRMIObject>& backObject, const nxf::CException& exception) {
    if (!NXE_ASSERT(backObject, "backObject"))
        return;
    try {
        backObject->onException(exception);
    } catch (...) {
    }
}

// False means the call was no longer pending or its timer was not armed; the callback is then not
// called.
bool CIncomming::deliverException(const nxf::CHandle<CSession>& session, int32_t requestId,
                                  const nxf::CException& exception) {
    nxf::CHandle<CRMIObjectBind> bind;
    if (!prepareIncomming(session, requestId, bind))
        return false;
    backException(bind->getObject(), exception);
    return true;
}

// Goes by each bind's request id, so a call that has left the session meanwhile is skipped without
// a report.
void CIncomming::deliverException(const nxf::CHandle<CSession>& session,
                                  const std::vector<nxf::CHandle<CRMIObjectBind>>& calls,
                                  const nxf::CException& exception) {
    for (const nxf::CHandle<CRMIObjectBind>& bind : calls)
        if (bind)
            deliverException(session, bind->getRequestId(), exception);
}

void CIncomming::proccessTimeoutException(const nxf::CHandle<CRMIObjectBind>& bind) {
    nxf::CHandle<CSession> session = bind->getSession();
    if (!NXE_ASSERT(session, "session"))
        return;
    // A call that something else already took out has had its one outcome.
    if (session->removeCallback(bind->getRequestId()))
        backException(bind->getObject(), nxf::CTimeOutException());
}

void CIncomming::proccessConnectException(const nxf::CHandle<CSession>& session) {
    CSession::CallbackList held;
    session->collectHeld(held);
    deliverException(session, held, nxf::CConnectionNotConnectException());
}

void CIncomming::proccessCloseException(const nxf::CHandle<CSession>& session) {
    CSession::CallbackList pending;
    session->collectPending(pending);
    for (const nxf::CHandle<CRMIObjectBind>& bind : pending) {
        // A successful cancel selects the calls to fail: a bind without an armed time-out gets no
        // close exception.
        if (bind && nxf::CReactor::instance()->cancel(timerOf(bind), kTimeOutTimer) > 0)
            backException(bind->getObject(), nxf::CConnectionClosedException());
    }
}

} // namespace nxe
