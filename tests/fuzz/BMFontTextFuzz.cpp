// The text form of bitmap-font control files.

#include "BMFontFuzzInput.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The binary form has its own target.
    if (text.compare(0, 3, "BMF") != 0)
        parseBMFont(text);
    return 0;
}
