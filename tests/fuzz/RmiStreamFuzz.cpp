// The RMI value stream reading every type it knows, in an order the input chooses.
// Input: [mode][op count n][n op bytes][stream bytes]. Mode bit 0 turns the bit mark on,
// bit 1 reads the stream as a packet (mask first).

#include "nxe/rmiobject/SRMICallHeader.h"
#include "nxe/rmiobject/SRMIReplyHeader.h"
#include "nxf/base/CException.h"
#include "nxf/mq/CMessageBlock.h"
#include "nxf/serialize/CSerializeStream.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void readOne(nxf::CSerializeStream& stream, uint8_t op) {
    switch (op % 15) {
    case 0: {
        nxf::byte v;
        stream.read(v);
        break;
    }
    case 1: {
        bool v;
        stream.read(v);
        break;
    }
    case 2: {
        int16_t v;
        stream.read(v);
        break;
    }
    case 3: {
        int32_t v;
        stream.read(v);
        break;
    }
    case 4: {
        nxf::long64_t v;
        stream.read(v);
        break;
    }
    case 5: {
        float v;
        stream.read(v);
        break;
    }
    case 6: {
        double v;
        stream.read(v);
        break;
    }
    case 7: {
        std::string v;
        stream.read(v);
        break;
    }
    case 8: {
        std::wstring v;
        stream.read(v);
        break;
    }
    case 9: {
        nxf::CException v("", 0);
        stream.read(v);
        break;
    }
    case 10:
        stream.readSize();
        break;
    case 11:
        stream.readMarkBit();
        break;
    case 12: {
        nxf::CMessageBlock block;
        block.read(stream);
        break;
    }
    case 13: {
        nxe::SRMICallHeader header;
        header.read(stream);
        break;
    }
    default: {
        nxe::SRMIReplyHeader header;
        header.read(stream);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const uint8_t mode = data[0];
    const size_t ops = data[1];
    if (size < 2 + ops)
        return 0;
    const uint8_t* program = data + 2;
    const char* bytes = reinterpret_cast<const char*>(data + 2 + ops);
    const int32_t length = int32_t(size - 2 - ops);

    nxf::CSerializeStream stream;
    stream.append(bytes, length);
    stream.setUseBitMark(mode & 1);
    try {
        if (mode & 2)
            stream.parpareToRead();
    } catch (const nxf::CException&) {
        return 0;
    }
    for (size_t i = 0; i < ops; ++i) {
        try {
            readOne(stream, program[i]);
        } catch (const nxf::CException&) {
            // A refused value ends nothing here: the next read starts where this one stopped.
        }
        if (stream.readPos() < 0 || stream.readableSize() < 0)
            std::abort();
    }
    return 0;
}
