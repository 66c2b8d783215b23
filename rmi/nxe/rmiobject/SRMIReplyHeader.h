#pragma once

#include <cstdint>

namespace nxf {
class CSerializeStream;
}

namespace nxe {

// What follows the kind byte of a reply: request id (4 bytes) and status (1).
struct SRMIReplyHeader {
    static constexpr int32_t kStatusResult = 0;
    static constexpr int32_t kStatusTimeOut = 1;
    static constexpr int32_t kStatusException = 2;
    // The servant answers later itself: nothing is sent now.
    static constexpr int32_t kStatusNoReply = 5;

    int32_t requestId = 0;
    int32_t status = 0;

    void write(nxf::CSerializeStream& stream) const;
    // A status of 6 or more is refused with "ExceptionCodeSerialize" (10008).
    void read(nxf::CSerializeStream& stream);
};

} // namespace nxe
