#pragma once

#include "nxe/connectionevent/IRMIConnectionEvent.h"

namespace nxe {

// The default reports: calls held while connecting are sent when the connection comes up
// and failed when the connect fails; pending calls fail when the connection closes.
class CRMIConnectionEvent : public IRMIConnectionEvent {
public:
    // Sends the session's held calls; those that cannot be written fail with 20006.
    void onConnected(const nxf::CHandle<CRMIConnection>& connection,
                     const nxf::CHandle<CSession>& session) override;
    // Every call waiting for a reply fails with 20005.
    void onClose(const nxf::CHandle<CRMIConnection>& connection) override;
    // The held calls fail with 20004.
    void onConnectError(const std::string& endpoint, const nxf::CHandle<CSession>& session,
                        int error) override;
};

} // namespace nxe
