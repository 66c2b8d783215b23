// Scrambled files: unscrambled in place when they pass the checks, and scrambling the
// content again under the file's own key and mode gives the file back.

#include "io/FileScrambler.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<unsigned char> bytes(data, data + size);
    size_t contentSize = 0;
    if (!gx::FileScrambler::unscramble(bytes.data(), bytes.size(), &contentSize))
        return 0;
    if (contentSize + gx::FileScrambler::kOverhead != size)
        std::abort();
    const std::vector<unsigned char> again =
        gx::FileScrambler::scramble(bytes.data(), contentSize, data[size - 2], data[size - 1]);
    if (again.size() != size || std::memcmp(again.data(), data, size) != 0)
        std::abort();
    return 0;
}
