#pragma once

#include "nxf/base/CHandle.h"
#include "nxf/base/CRefShared.h"

#include <string>

namespace nxe {

class CRMIConnection;
class CSession;

// Where a communicator and its connections report connects, closes and connect failures.
class IRMIConnectionEvent : public virtual nxf::CRefShared {
public:
    ~IRMIConnectionEvent() override = default;

    virtual void onConnected(const nxf::CHandle<CRMIConnection>& connection,
                             const nxf::CHandle<CSession>& session) = 0;
    virtual void onClose(const nxf::CHandle<CRMIConnection>& connection) = 0;
    // error: the transport's error value.
    virtual void onConnectError(const std::string& endpoint, const nxf::CHandle<CSession>& session,
                                int error) = 0;
};

} // namespace nxe
