#pragma once

#include "nxf/base/CHandle.h"
#include "nxf/base/CRefShared.h"

namespace nxe {

class CContext;
class CRMIObject;
struct SRMICallHeader;

// Offered each outgoing call of a communicator's session before it is sent.
class ICallInterceptor : public virtual nxf::CRefShared {
public:
    ~ICallInterceptor() override = default;

    // False keeps the call from being sent.
    virtual bool intercept(const SRMICallHeader& header, CContext& context,
                           const nxf::CHandle<CRMIObject>& callback) = 0;
};

} // namespace nxe
