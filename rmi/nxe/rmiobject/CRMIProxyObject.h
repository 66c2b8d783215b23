#pragma once

#include "nxe/rmiobject/CRMIObject.h"
#include "nxf/base/CHandle.h"
#include "nxf/base/CLightLock.h"

#include <string>

namespace nxe {

class CSession;

// A local stand for a remote object: its calls go through the session it is bound to.
class CRMIProxyObject : public CRMIObject {
public:
    CRMIProxyObject();
    ~CRMIProxyObject() override;

    nxf::CHandle<CSession> getSession();
    void setSession(const nxf::CHandle<CSession>& session);
    const std::string& getIdentity() const { return _identity; }
    void setIdentity(const std::string& identity) { _identity = identity; }

private:
    nxf::CLightLock _lock;
    nxf::CHandle<CSession> _session;
    std::string _identity;
};

} // namespace nxe
