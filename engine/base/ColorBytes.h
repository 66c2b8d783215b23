#pragma once

#include <cstdint>

#include "base/Types.h"

namespace gx {

// Each channel times 255, truncated toward zero, its low 8 bits kept; a channel that is NaN or
// past an int once scaled (a script may pass either) gives 0.
inline Color4B truncatedBytes(const Color4F& color) {
    auto byte = [](float value) {
        const float scaled = value * 255.0f;
        if (!(scaled > -2147483648.0f && scaled < 2147483648.0f))
            return std::uint8_t{0};
        return static_cast<std::uint8_t>(static_cast<int>(scaled));
    };
    return Color4B(byte(color.r), byte(color.g), byte(color.b), byte(color.a));
}

} // namespace gx
