#include "game/astar/AStarGrid.h"

#include <string>

#include "game/astar/AStarMapInfo.h"
#include "game/astar/AStarNode.h"
#include "game/astar/AStarPath.h"
#include "game/astar/Link.h"
#include "game/astar/ObjectPool.h"

AStarGrid::AStarGrid(const AStarMapInfo& info)
    : _columns(info.columns()), _rows(info.rows()), _mapId(info.mapId), _gridWidth(info.gridWidth),
      _gridHeight(info.gridHeight), _totalWidth(info.totalWidth), _totalHeight(info.totalHeight) {
    // A map the decoder would refuse gives an empty grid rather than truncated coordinates.
    if (_columns > AStarMapInfo::kMaxSide || _rows > AStarMapInfo::kMaxSide ||
        static_cast<uint64_t>(_columns) * _rows > AStarMapInfo::kMaxCells)
        _columns = _rows = 0;
    auto& pool = astar::ObjectPool<AStarNode>::getInstance();
    _open.reserve(64);
    _open.push_back(pool.get());
    _nodes.resize(static_cast<size_t>(_columns) * _rows);
    for (uint32_t i = 0; i < _columns; ++i) {
        const auto column = info.gridDatas.find(std::to_string(i));
        for (uint32_t j = 0; j < _rows; ++j) {
            AStarNode* node = pool.get();
            node->x = static_cast<int16_t>(i);
            node->y = static_cast<int16_t>(j);
            if (column != info.gridDatas.end()) {
                const auto cell = column->second.find(std::to_string(j));
                if (cell != column->second.end())
                    node->cellData.reset(new AStarCellData(cell->second));
            }
            _nodes[static_cast<size_t>(i) * _rows + j] = node;
        }
    }
}

AStarGrid::~AStarGrid() {
    clearPath();
    auto& pool = astar::ObjectPool<AStarNode>::getInstance();
    for (AStarNode* node : _nodes)
        pool.put(node);
    // The heap's nodes are grid nodes; only the sentinel is the open list's own.
    pool.put(_open[0]);
}

bool AStarGrid::nodePassable(const AStarNode* node, astar::CrossType type) const {
    if (node->blocked)
        return false;
    if (!node->cellData)
        return true;
    const int32_t mask = type == 2 ? 2 : 1;
    return (node->cellData->permit & mask) == 0;
}

bool AStarGrid::isPassable(int32_t x, int32_t y, astar::CrossType type) const {
    return contains(x, y) && nodePassable(nodeAt(x, y), type);
}

const AStarCellData* AStarGrid::getCellData(int32_t x, int32_t y) const {
    return contains(x, y) ? nodeAt(x, y)->cellData.get() : nullptr;
}

namespace {

bool linksLeadTo(const AStarNode* from, const AStarNode* to) {
    for (const astar::Link* link = from->linksBegin(); link != from->linksEnd(); ++link)
        if (link->node == to)
            return true;
    return false;
}

} // namespace

void AStarGrid::addBlock(int32_t x, int32_t y) {
    if (!contains(x, y))
        return;
    AStarNode* node = nodeAt(x, y);
    if (node->linksBuilt) {
        // Neighbours that would still step onto the cell build their links again.
        for (const astar::Link* link = node->linksBegin(); link != node->linksEnd(); ++link) {
            AStarNode* neighbour = link->node;
            if (neighbour->linksBuilt && linksLeadTo(neighbour, node))
                neighbour->linksBuilt = false;
        }
        node->linksBuilt = false;
    } else if (node->parent != nullptr && linksLeadTo(node->parent, node)) {
        node->parent->linksBuilt = false;
    }
    node->parent = nullptr;
    node->blocked = true;
    node->releaseLinks();
    // The steps above miss a neighbour that built its links while this cell was never
    // expanded nor reached from it; every move onto or past the cell starts in the 3 x 3
    // block around it, so those links are built again.
    for (int32_t cx = x - 1; cx <= x + 1; ++cx)
        for (int32_t cy = y - 1; cy <= y + 1; ++cy)
            if (contains(cx, cy))
                nodeAt(cx, cy)->linksBuilt = false;
}

void AStarGrid::removeBlock(int32_t x, int32_t y) {
    if (!contains(x, y))
        return;
    nodeAt(x, y)->blocked = false;
    for (int32_t cx = x - 1; cx <= x + 1; ++cx)
        for (int32_t cy = y - 1; cy <= y + 1; ++cy)
            if (contains(cx, cy))
                nodeAt(cx, cy)->linksBuilt = false;
}

void AStarGrid::addPass(int32_t x, int32_t y, const gx::Vec2& target) {
    if (!contains(x, y))
        return;
    AStarNode* node = nodeAt(x, y);
    node->linksBuilt = false;
    node->passTargetX = target.x;
    node->passTargetY = target.y;
}

void AStarGrid::removePass(int32_t x, int32_t y) {
    if (!contains(x, y))
        return;
    AStarNode* node = nodeAt(x, y);
    node->linksBuilt = false;
    node->passTargetX = node->passTargetY = -1.0f;
}
