#include "tilemaps/TMXTilesetInfo.h"

#include "tilemaps/TMXGid.h"

namespace gx {

Rect TMXTilesetInfo::getRectForGID(std::uint32_t gid) const {
    const std::uint32_t localId = (gid & kTMXTileGidMask) - static_cast<std::uint32_t>(_firstGid);
    // The margin counts once, at the left and top edges only.
    const float columnsFloat =
        (_imageSize.width - float(_margin) + float(_spacing)) / (_tileSize.width + float(_spacing));
    // A negative, infinite or NaN quotient (a tile wider than the image, a zero tile) has no columns.
    const std::uint32_t columns =
        columnsFloat >= 1.0f && columnsFloat < 4294967296.0f ? static_cast<std::uint32_t>(columnsFloat) : 0;
    std::uint32_t column = localId;
    std::uint32_t row = 0;
    if (columns != 0) {
        column = localId % columns;
        row = localId / columns;
    }
    Rect rect;
    rect.origin.x = (_tileSize.width + float(_spacing)) * float(column) + float(_margin);
    rect.origin.y = (_tileSize.height + float(_spacing)) * float(row) + float(_margin);
    rect.size = _tileSize;
    return rect;
}

} // namespace gx
