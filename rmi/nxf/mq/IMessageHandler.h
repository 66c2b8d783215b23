#pragma once

#include "nxf/base/CHandle.h"
#include "nxf/mq/SMessageKey.h"

namespace nxf {

class CMessageBlock;
class CSerializeStream;

// Receives the blocks of the message ids or keys it is registered for.
class IMessageHandler : public virtual CRefShared {
public:
    ~IMessageHandler() override = default;

    // stream: the rest of the received packet (bit mark on), or null for a posted block.
    virtual void onMessage(const CHandle<CMessageBlock>& block, CSerializeStream* stream);

    SMessageKey key;
};

} // namespace nxf
