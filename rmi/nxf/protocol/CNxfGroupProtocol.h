#pragma once

#include "nxf/base/CLightLock.h"
#include "nxf/memory/CBytesBuffer.h"
#include "nxf/net/IBusinessHandler.h"
#include "nxf/protocol/CProtocol.h"
#include "nxf/serialize/CSerializeStream.h"

#include <cstdint>

namespace nxf {

class CNxfProtocol;

// Packets grouped into frames: each entry is the stream's size encoding of the packet
// length, then the packet. Sends collect in a pending group that a flush writes as one frame.
class CNxfGroupProtocol : public CProtocol, public IBusinessHandler {
public:
    // Owns `inner`; without one it makes a frame protocol with limits of twice the group size.
    // maxGroupCount 0: no count limit; flushInterval 0: never due by time.
    CNxfGroupProtocol(int32_t maxGroupSize, CNxfProtocol* inner = nullptr, int32_t maxGroupCount = 0,
                      int32_t flushIntervalMsec = 0);
    ~CNxfGroupProtocol() override;

    CNxfGroupProtocol* clone() const override;
    int handleData(const char* bytes, int32_t length, IBusinessHandler* business, IIOHandler* io,
                   void* context) override;
    // Adds one packet to the pending group; the group goes out at once only when full.
    // A packet whose entry could never fit one frame is refused and nothing else changes.
    bool sendData(const char* bytes, int32_t length, IIOHandler* io, void* context) override;
    // Sends the pending group as one frame; a failed send drops that group.
    bool flush(IIOHandler* io, void* context) override;
    bool needFlush(int64_t elapsedMsec) override;
    int32_t getFrameCount() const override;
    void consumeFrameCount(int32_t n) override;

    // One frame's payload from the inner protocol; `context` is the real business handler.
    bool handlePacket(const char* bytes, int32_t length, void* context) override;

    CNxfProtocol* inner() const { return _inner; }
    int32_t pendingSize();

private:
    CLightLock _lock;
    CSerializeStream _pending;
    // The block a flush sends from, swapped with the pending one.
    CBytesBuffer _sending;
    int32_t _count = 0;
    int32_t _maxGroupSize;
    int32_t _maxGroupCount;
    uint8_t _flushing = 0;
    int32_t _flushInterval;
    CNxfProtocol* _inner;
};

} // namespace nxf
