#pragma once

#include <cstdint>
#include <string>

#include "host/ui/Color.h"

namespace sdk {

// Colours from hexadecimal numbers and texts; the SDK's screens take nearly all their
// colours through colorWithHexString.
class ColorXTExtention {
public:
    // 0xAARRGGBB; an alpha byte of 0 means opaque.
    static host::Color fromHexValue(std::uint32_t argb);
    // 0xRRGGBB; bits above the low 24 are ignored.
    static host::Color fromHexValue(std::uint32_t rgb, double alpha);
    // 0xRGB.
    static host::Color fromShortHexValue(std::uint32_t rgb, double alpha = 1.0);
    // "#RRGGBB", "RRGGBB" or "0xRRGGBB" in either case, trimmed of white space and line
    // breaks; anything else is the clear colour. A pair that is not hexadecimal reads as 0.
    static host::Color colorWithHexString(const std::string& text);
};

} // namespace sdk
