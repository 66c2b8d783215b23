#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/surface/Pixels.h"

namespace host {

// Decodes PNG and JPEG bytes (from the bundle or the network) into straight RGBA pixels.
// Images wider or taller than kMaxSide, or of more than kMaxPixels, are refused before
// any pixel memory is taken.
class ImageReader {
public:
    static constexpr int kMaxSide = 8192;
    static constexpr std::int64_t kMaxPixels = 4096LL * 4096LL;

    static bool decode(const std::uint8_t* data, std::size_t size, Pixels& out,
                       std::string* reason = nullptr);
};

} // namespace host
