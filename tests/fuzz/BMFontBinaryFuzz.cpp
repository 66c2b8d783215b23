// The binary form of bitmap-font control files: the input is what follows the header.

#include "BMFontFuzzInput.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    parseBMFont(std::string("BMF\3", 4) + std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
