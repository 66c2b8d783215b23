// Colours from hexadecimal texts: any text gives a colour with channels in [0, 1] and an
// alpha of 0 (unusable text) or 1.

#include "sdk/ui/ColorXTExtention.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const host::Color c = sdk::ColorXTExtention::colorWithHexString(text);
    for (double channel : {c.r, c.g, c.b})
        if (!(channel >= 0.0 && channel <= 1.0))
            std::abort();
    if (c.a != 0.0 && c.a != 1.0)
        std::abort();
    return 0;
}
