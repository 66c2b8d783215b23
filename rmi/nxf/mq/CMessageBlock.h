#pragma once

#include "nxf/base/CHandle.h"
#include "nxf/mq/IMessageBody.h"
#include "nxf/mq/SMessageKey.h"

#include <cstdint>
#include <vector>

namespace nxf {

class CSerializeStream;

// A message the server pushes without a call. The header is written with the bit mark
// off (id as a size, then the key lists), the body with it on.
class CMessageBlock : public virtual CRefShared {
public:
    CMessageBlock() = default;
    // Gives a kept stream back to the stream pool.
    ~CMessageBlock() override;

    // Header (bit mark off), then body (bit mark on).
    virtual void write(CSerializeStream& stream) const;
    virtual void writeHeader(CSerializeStream& stream) const;
    virtual void writeBody(CSerializeStream& stream) const;
    virtual void read(CSerializeStream& stream);
    virtual void readHeader(CSerializeStream& stream);
    // Throws CException 10011 when no prototype is registered for the body type.
    virtual void readBody(CSerializeStream& stream);

    // Keeps a stream taken from the stream pool until the block is destroyed.
    void setStream(CSerializeStream* stream);
    CSerializeStream* stream() const { return _stream; }

    int32_t messageId = 0;
    // The script-side id of the session that received the block; not on the wire.
    int32_t sessionId = 0;
    // Carried, not used by the client.
    std::vector<SMessageKey> keys;
    // Handlers registered under these keys receive the block.
    std::vector<SMessageKey> targets;
    CHandle<IMessageBody> body;

private:
    CSerializeStream* _stream = nullptr;
};

} // namespace nxf
