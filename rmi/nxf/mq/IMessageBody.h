#pragma once

#include "nxf/base/CHandle.h"

#include <cstdint>

namespace nxf {

class CSerializeStream;

// Two ints a message body may carry.
class CMessagePair : public virtual CRefShared {
public:
    int32_t first = 0;
    int32_t second = 0;
};

// A typed message body; its prototypes are registered by type with the message manager.
class IMessageBody : public virtual CRefShared {
public:
    ~IMessageBody() override = default;

    virtual void write(CSerializeStream& stream) const = 0;
    virtual void read(CSerializeStream& stream) = 0;
    // A new, empty body of the same kind.
    virtual IMessageBody* clone() const = 0;
    // Never 0: type 0 on the wire means that a block has no body.
    virtual int32_t type() const = 0;

    CHandle<CMessagePair> pair;
};

} // namespace nxf
