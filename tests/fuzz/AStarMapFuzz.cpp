// An A* map file: the bytes are decoded as a map; a decoded map of at most 4,096 cells
// becomes a grid, and a few searches run between cells chosen from the map's own sizes.
// Every point of a path lies in the grid, and the grid reads back its decoded sizes.

#include "game/astar/AStarGrid.h"

#include <cstdint>
#include <cstdlib>

#include "base/RefPtr.h"
#include "game/astar/AStarMapInfo.h"
#include "game/astar/AStarPath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AStarMapInfo info;
    if (!AStarMapInfo::decode(reinterpret_cast<const char*>(data), size, info))
        return 0;
    if (info.gridWidth <= 0 || info.gridHeight <= 0 ||
        static_cast<uint64_t>(info.columns()) * info.rows() > 4096)
        return 0;
    auto grid = gx::RefPtr<AStarGrid>::adopt(new AStarGrid(info));
    if (grid->getColumns() != info.columns() || grid->getRows() != info.rows())
        std::abort();
    const int32_t columns = static_cast<int32_t>(grid->getColumns()),
                  rows = static_cast<int32_t>(grid->getRows());
    if (columns == 0 || rows == 0)
        return 0;
    const uint32_t seed = static_cast<uint32_t>(size) * 2654435761u;
    for (int32_t type = 1; type <= 2; ++type) {
        const int32_t x2 = static_cast<int32_t>(seed % static_cast<uint32_t>(columns));
        const int32_t y2 = static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(rows));
        grid->addBlock(columns / 2, rows / 2);
        grid->addPass(0, 0, gx::Vec2(static_cast<float>(x2), static_cast<float>(y2)));
        for (const AStarPath* point : grid->findPath(0, 0, x2, y2, type))
            if (point->getCellX() < 0 || point->getCellX() >= columns || point->getCellY() < 0 ||
                point->getCellY() >= rows)
                std::abort();
        const float top = static_cast<float>(info.totalHeight) - 1.0f;
        for (const AStarPath* point :
             grid->findPathPixel(1.0f, top, static_cast<float>(info.totalWidth) - 1.0f, 1.0f, type))
            if (point->getCellX() < 0 || point->getCellX() >= columns)
                std::abort();
        grid->removeBlock(columns / 2, rows / 2);
        grid->isLineBlockedPixel(-1e30f, 5.0f, 1e30f, 7.0f, type);
    }
    return 0;
}
