/*
 * Defines a four-part key, equal only when all parts match, and its hash for unordered maps.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace nxf {

// Names a handler target of a message block.
struct SMessageKey {
    uint8_t part1 = 0;
    int16_t part2 = 0;
    uint8_t part3 = 0;
    int32_t part4 = 0;

    bool operator==(const SMessageKey& other) const {
        return part1 == other.part1 && part2 == other.part2 && part3 == other.part3 && part4 == other.part4;
    }
    bool operator!=(const SMessageKey& other) const { return !(*this == other); }
};

struct SMessageKeyHash {
    size_t operator()(const SMessageKey& key) const {
        // Parts 1, 2, 3, 4 give 125 + 50 + 15 + 1024 = 1214. Different keys may collide; equality
        // then separates them.
        return size_t(key.part1) * 125 + size_t(key.part2) * 25 + size_t(key.part3) * 5 +
               size_t(key.part4) * 256;
    }
};

} // namespace nxf
