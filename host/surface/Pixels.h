#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

// RGBA8 pixels without row padding, top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    const std::uint8_t* at(int x, int y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
    }
};

} // namespace host
