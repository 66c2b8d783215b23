#pragma once

#include "nxe/rmiobject/CRMIProxyObject.h"
#include "nxf/base/CHandle.h"

namespace nxe_proxy {
namespace Engine {
namespace RMI {

// The keep-alive proxy every client session holds.
class IKeepActive : public nxe::CRMIProxyObject {
public:
    // Sends method 1 through the bound session's connection, or holds it while there is
    // none. Without a callback the request id is 0 and no reply is awaited.
    virtual void keepActive(const nxf::CHandle<nxe::CRMIObject>& callback);
};

} // namespace RMI
} // namespace Engine
} // namespace nxe_proxy
