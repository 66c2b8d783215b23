#pragma once

#include "nxf/base/CHandle.h"
#include "nxf/base/CRefShared.h"

namespace nxf {

class INetConnector;
struct SEndPoint;

// The back end that resolves and connects for a connector.
class INetConnectorImpl : public virtual CRefShared {
public:
    ~INetConnectorImpl() override = default;

    virtual int init() = 0;
    // Starts connecting; the outcome reaches the owner later. The integer is not used.
    virtual int connect(const SEndPoint& endpoint, int unused) = 0;
    // The owner told of outcomes; an empty handle drops every later outcome.
    virtual void setConnector(const CHandle<INetConnector>& connector) = 0;
};

} // namespace nxf
