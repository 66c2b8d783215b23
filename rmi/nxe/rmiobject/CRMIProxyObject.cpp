/*
 * Holds a proxy's session under a lock, so it can be read and replaced from several threads, and
 * counts live proxies.
 */
#include "nxe/rmiobject/CRMIProxyObject.h"

#include "nxe/session/CSession.h"
#include "nxf/memory/CCountHandler.h"

namespace nxe {

namespace {
nxf::CCountHandler liveProxies("CRMIProxyObject");
} // namespace

CRMIProxyObject::CRMIProxyObject() {
    liveProxies.increment();
}

CRMIProxyObject::~CRMIProxyObject() {
    liveProxies.decrement();
}

nxf::CHandle<CSession> CRMIProxyObject::getSession() {
    nxf::CLightLockGuard guard(_lock);
    return _session;
}

void CRMIProxyObject::setSession(const nxf::CHandle<CSession>& session) {
    // Outlives the guarded block, so the old session's destructor does not run under the lock.
    nxf::CHandle<CSession> old;
    {
        nxf::CLightLockGuard guard(_lock);
        old = _session;
        _session = session;
    }
}

} // namespace nxe
