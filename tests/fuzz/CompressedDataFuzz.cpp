// Compressed data: zlib and gzip streams, the GXZ container and the NZ wrapper. The first
// byte picks the reader; outputs never pass the inflate limit.

#include "io/CompressedDataUtils.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gx::CompressedDataUtils::setInflateLimit(size_t(16) << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    using gx::CompressedDataUtils;
    const unsigned char* in = data + 1;
    const ssize_t length = ssize_t(size - 1);
    unsigned char* out = nullptr;
    ssize_t produced = 0;
    switch (data[0] % 3) {
    case 0:
        produced = CompressedDataUtils::inflateMemoryWithHint(in, length, &out, data[0] * 64);
        break;
    case 1:
        produced = CompressedDataUtils::inflateGXZBuffer(in, length, &out);
        break;
    default:
        produced = CompressedDataUtils::inflateZlibWrappedBuffer(in, length, &out);
        break;
    }
    if (out != nullptr && size_t(produced) > CompressedDataUtils::getInflateLimit())
        std::abort();
    std::free(out);
    return 0;
}
