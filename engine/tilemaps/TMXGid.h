#pragma once

#include <cstddef>
#include <cstdint>

namespace gx {

// The bits of a tile cell: three flip flags over the global tile id; 0 is an empty cell.
constexpr std::uint32_t kTMXTileHorizontalFlag = 0x80000000u;
constexpr std::uint32_t kTMXTileVerticalFlag = 0x40000000u;
constexpr std::uint32_t kTMXTileDiagonalFlag = 0x20000000u;
constexpr std::uint32_t kTMXTileFlagsMask = 0xE0000000u;
constexpr std::uint32_t kTMXTileGidMask = 0x1FFFFFFFu;

// The most cells one layer may hold, so a map cannot ask for an unbounded block.
constexpr std::uint64_t kTMXMaxLayerCells = 16777216u;

// The cells of a layer's block: width x height truncated, 0 for sizes that are not positive,
// not numbers or over the limit (each side too, so both convert to ints). Every index into
// a block is checked against it.
inline std::size_t tmxCellCount(float width, float height) {
    const double cells = double(width) * double(height);
    const double most = double(kTMXMaxLayerCells);
    if (!(width > 0.0f) || !(height > 0.0f) || width > most || height > most || !(cells >= 1.0) ||
        cells > most)
        return 0;
    return static_cast<std::size_t>(cells);
}

} // namespace gx
