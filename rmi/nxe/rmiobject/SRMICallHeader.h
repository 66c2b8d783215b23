#pragma once

#include <cstdint>

namespace nxf {
class CSerializeStream;
}

namespace nxe {

// What follows the kind byte of a call: request id (4 bytes), flag (1), method id (2).
// Written and read with the bit mark off, so every field keeps its full width.
struct SRMICallHeader {
    // 0: no reply expected.
    int32_t requestId = 0;
    int32_t flag = 0;
    int32_t methodId = 0;

    void write(nxf::CSerializeStream& stream) const;
    // A flag of 2 or more is refused with "ExceptionCodeSerialize" (10008).
    void read(nxf::CSerializeStream& stream);
};

} // namespace nxe
