/*
 * Holds a proxy's session handle behind a lock, so threads can read and replace it, and counts the
 * live proxies.
 */
#include "engine/rmiobject/CRMIProxyObject.h"

#include "engine/session/CSession.h"
#include "framework/memory/CCountHandler.h"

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
    // Declared outside the locked block, so the previous handle is released only after _lock is
    // free.
    nxf::CHandle<CSession> old;
    {
        nxf::CLightLockGuard guard(_lock);
        old = _session;
        _session = session;
    }
}

} // namespace nxe
