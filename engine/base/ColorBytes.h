#pragma once

#include <cstdint>

#include "base/Types.h"

namespace gx {

// A colour value already scaled to 0..255, truncated toward zero, its low 8 bits kept; NaN or
// a value past an int (a script or a changing colour may give either) gives 0.
inline std::uint8_t truncatedByte(float scaled) {
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f))
        return 0;
    return static_cast<std::uint8_t>(static_cast<int>(scaled));
}

// Each channel times 255, as truncatedByte takes it.
inline Color4B truncatedBytes(const Color4F& color) {
    return Color4B(truncatedByte(color.r * 255.0f), truncatedByte(color.g * 255.0f),
                   truncatedByte(color.b * 255.0f), truncatedByte(color.a * 255.0f));
}

} // namespace gx
