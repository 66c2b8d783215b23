#pragma once

// Shared by the frame and group targets: how an input becomes a protocol, a delivery in
// pieces, and the packets an independent reading of the same bytes expects.
// Input: [mode][piece size, 0 = all at once][limit selector][received bytes].
// Mode bit 0: a gateway frame protocol instead of the plain one; bit 1: the business
// handler refuses the packet numbered by the mode's high nibble.

#include "nxf/protocol/CProtocol.h"
#include "rmi/nxf/protocol/ProtocolTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

struct RmiFrameInput {
    uint8_t mode = 0;
    size_t piece = 0;
    int32_t limit = 0;
    std::string bytes;

    static bool from(const uint8_t* data, size_t size, RmiFrameInput& out) {
        if (size < 3)
            return false;
        out.mode = data[0];
        out.piece = data[1] == 0 ? size : data[1];
        out.limit = (int32_t(data[2]) + 1) * 16;
        out.bytes.assign(reinterpret_cast<const char*>(data + 3), size - 3);
        return true;
    }
    bool gateway() const { return mode & 1; }
    int refuseAt() const { return (mode & 2) ? mode >> 4 : -1; }
};

// What one reading of a whole byte stream yields: the packets, then whether it was refused.
struct RmiExpected {
    std::vector<std::string> packets;
    bool refused = false;
};

inline uint32_t rmiLittleEndian32(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// Frame payloads: flag 0x10 or 0x20, length (at most `limit`), payload; a cut tail waits.
inline RmiExpected rmiExpectedFrames(const std::string& bytes, int32_t limit) {
    RmiExpected out;
    size_t at = 0;
    while (at < bytes.size()) {
        const uint8_t flag = uint8_t(bytes[at]);
        if (flag != 0x10 && flag != 0x20) {
            out.refused = true;
            break;
        }
        if (bytes.size() - at < 5)
            break;
        const uint32_t length = rmiLittleEndian32(bytes, at + 1);
        if (length > uint32_t(limit)) {
            out.refused = true;
            break;
        }
        if (bytes.size() - at - 5 < length)
            break;
        out.packets.push_back(bytes.substr(at + 5, length));
        at += 5 + length;
    }
    return out;
}

// Hands the bytes over in pieces until the protocol refuses them; checks each answer.
inline RmiExpected rmiFeed(nxf::CProtocol& protocol, const RmiFrameInput& input,
                           RecordingBusiness& business) {
    RecordingIO io;
    RmiExpected got;
    for (size_t at = 0; at < input.bytes.size(); at += input.piece) {
        const size_t n = std::min(input.piece, input.bytes.size() - at);
        const int result = protocol.handleData(input.bytes.data() + at, int32_t(n), &business, &io, nullptr);
        if (result == -1) {
            got.refused = true;
            break;
        }
        if (result != int(n))
            std::abort();
    }
    got.packets = business.packets;
    return got;
}

// The refusing handler stops the stream at its packet.
inline RmiExpected rmiRefusedAt(RmiExpected expected, int refuseAt) {
    if (refuseAt >= 0 && size_t(refuseAt) < expected.packets.size()) {
        expected.packets.resize(size_t(refuseAt));
        expected.refused = true;
    }
    return expected;
}

inline void rmiCheck(const RmiExpected& got, const RmiExpected& expected) {
    if (got.refused != expected.refused || got.packets != expected.packets)
        std::abort();
}
