#pragma once

#include "nxe/rmiobject/CRMIObject.h"

namespace Engine {
namespace RMI {

// The keep-alive interface "IKeepActive": one method, id 1, "keepActive", no arguments,
// no reply.
class IKeepActive : public virtual nxe::CRMIObject {
public:
    static constexpr uint16_t kMethodKeepActive = 1;

    IKeepActive();

    virtual void keepActive() = 0;
    // Method 1 calls keepActive and answers 0; any other id answers 4.
    int dispatch(nxe::CContext& context, const nxe::SRMICallHeader& header, nxf::CSerializeStream& arguments,
                 nxf::CSerializeStream& reply) override;
};

} // namespace RMI
} // namespace Engine
