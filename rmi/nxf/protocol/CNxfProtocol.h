#pragma once

#include "nxf/base/CLightLock.h"
#include "nxf/memory/CBytesBuffer.h"
#include "nxf/protocol/CProtocol.h"

#include <cstdint>
#include <string>

namespace nxf {

// Frames: a flag byte (0x10 sent; 0x10 or 0x20 accepted), the payload length as 4
// little-endian bytes, and the payload. Nothing is compressed or enciphered.
class CNxfProtocol : public CProtocol {
public:
    static constexpr int32_t kMaxFrameLength = 0x80000;
    static constexpr int32_t kHeaderLength = 5;
    static constexpr uint8_t kFlag = 0x10;
    static constexpr uint8_t kFlagAccepted = 0x20;

    // The compression settings are kept and cloned but select nothing. With prefixPending
    // the prefix goes out once, in front of the next frame.
    CNxfProtocol(int32_t maxRecvLength, int32_t maxSendLength, bool compress, int32_t compressThreshold,
                 bool prefixPending, const std::string& prefix = std::string());

    CNxfProtocol* clone() const override;
    int handleData(const char* bytes, int32_t length, IBusinessHandler* business, IIOHandler* io,
                   void* context) override;
    bool sendData(const char* bytes, int32_t length, IIOHandler* io, void* context) override {
        return sendDataEncrypt(bytes, length, io, context);
    }
    // Writes one frame in one write; a negative length or one above the send limit is
    // refused before anything is written.
    bool sendDataEncrypt(const char* bytes, int32_t length, IIOHandler* io, void* context);
    // Forgets a half-read header.
    void reset() override;

    int32_t maxRecvLength() const { return _maxRecvLength; }
    int32_t maxSendLength() const { return _maxSendLength; }

protected:
    // Same settings, fresh state.
    explicit CNxfProtocol(const CNxfProtocol& settings);
    void setPrefix(const std::string& prefix) { _prefix = prefix; }

private:
    CBytesBuffer _recvBuffer;
    CLightLock _writeLock;
    uint8_t _headerParsed = 0;
    uint8_t _flagSeen = 0;
    uint8_t _headerFlag = 0;
    uint32_t _headerLength = 0;
    int32_t _maxRecvLength;
    int32_t _maxSendLength;
    uint8_t _compress;
    int32_t _compressThreshold;
    uint8_t _prefixPending;
    std::string _prefix;
};

} // namespace nxf
