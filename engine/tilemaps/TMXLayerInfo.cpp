/*
 * Frees the cell block only while the ownership flag is set, on replacement or destruction.
 */
#include "tilemaps/TMXLayerInfo.h"

#include <cstdlib>

namespace gx {

TMXLayerInfo::~TMXLayerInfo() {
    if (_ownTiles)
        std::free(_tiles);
}

void TMXLayerInfo::replaceTiles(std::uint32_t* tiles) {
    if (_ownTiles)
        std::free(_tiles);
    _tiles = tiles;
    _ownTiles = true;
}

} // namespace gx
