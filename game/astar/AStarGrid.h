#pragma once

#include <cstdint>
#include <vector>

#include "base/Ref.h"
#include "base/Vector.h"
#include "math/Vec2.h"

struct AStarCellData;
struct AStarMapInfo;
class AStarNode;
class AStarPath;

namespace astar {
// Chosen per query: 2 tests bit value 2 of a cell's permit, every other value bit value 1.
using CrossType = int32_t;
} // namespace astar

// The searchable grid of one map file: one node per cell, run-time blocks and pass links,
// and 8-way A* with path straightening in cells or pixels. Columns run along x, rows along
// y with row 0 at the top of the map; pixel y grows upwards.
// AStarGrid.cpp: construction, cells and edits; AStarGridSearch.cpp: the search, the line
// tests and path building.
class AStarGrid : public gx::Ref {
public:
    // The caller holds the one reference. Nodes come from the node pool, so any thread.
    explicit AStarGrid(const AStarMapInfo& info);
    ~AStarGrid() override;

    int32_t getMapId() const { return _mapId; }
    uint32_t getColumns() const { return _columns; }
    uint32_t getRows() const { return _rows; }
    int32_t getGridWidth() const { return _gridWidth; }
    int32_t getGridHeight() const { return _gridHeight; }
    int32_t getTotalWidth() const { return _totalWidth; }
    int32_t getTotalHeight() const { return _totalHeight; }

    // False outside the grid and for a blocked cell; true for a cell without data; else
    // whether the crossing type's bit of the permit is clear.
    bool isPassable(int32_t x, int32_t y, astar::CrossType type) const;
    // Null outside the grid and for a cell the file has no entry for.
    const AStarCellData* getCellData(int32_t x, int32_t y) const;

    // Run-time edits; cells outside the grid are ignored.
    void addBlock(int32_t x, int32_t y);
    void removeBlock(int32_t x, int32_t y);
    // A pass link from the cell to the target cell; a target outside the grid is not followed.
    void addPass(int32_t x, int32_t y, const gx::Vec2& target);
    void removePass(int32_t x, int32_t y);

    // The path from the first cell after the start to the goal, straightened; empty when
    // the cells are outside the grid, equal or not connected. The grid keeps its own copy
    // until the next query, which returns those points to their pool.
    gx::Vector<AStarPath*> findPath(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                    astar::CrossType type = 1);
    // The same from pixel positions; the points are still cells.
    gx::Vector<AStarPath*> findPathPixel(float x1, float y1, float x2, float y2, astar::CrossType type = 1);
    bool isLineBlocked(int32_t x1, int32_t y1, int32_t x2, int32_t y2, astar::CrossType type = 1) const;
    bool isLineBlockedPixel(float x1, float y1, float x2, float y2, astar::CrossType type = 1) const;

private:
    bool contains(int64_t x, int64_t y) const {
        return x >= 0 && y >= 0 && x < static_cast<int64_t>(_columns) && y < static_cast<int64_t>(_rows);
    }
    AStarNode* nodeAt(int32_t x, int32_t y) const { return _nodes[static_cast<size_t>(x) * _rows + y]; }
    bool nodePassable(const AStarNode* node, astar::CrossType type) const;
    // Whether a touching cell of the point (cell units) is inside the grid and not passable.
    bool pointBlocked(float x, float y, astar::CrossType type) const;
    bool pixelBlocked(float x, float y, astar::CrossType type) const;
    // The cell of a pixel; false when it lies outside the grid.
    bool pixelToCell(float px, float py, int32_t& column, int32_t& row) const;
    gx::Vec2 cellCentre(int32_t column, int32_t row) const;

    void buildLinks(AStarNode* node, astar::CrossType type);
    void addLink(AStarNode* from, AStarNode* to, float cost);
    float estimate(const AStarNode* node) const;
    void push(AStarNode* node);
    AStarNode* pop();
    void clearOpen();
    bool search();
    void buildPath(bool pixel);
    // A point of the grid's own path: only the grid puts it back.
    static AStarPath* pathPoint(int32_t x, int32_t y);
    void clearPath();
    gx::Vector<AStarPath*> pathCopy() const;

    uint32_t _columns = 0;
    uint32_t _rows = 0;
    int32_t _mapId = 0;
    int32_t _gridWidth = 0;
    int32_t _gridHeight = 0;
    int32_t _totalWidth = 0;
    int32_t _totalHeight = 0;
    std::vector<AStarNode*> _nodes;
    // Slot 0 holds a sentinel; the heap, ordered by f, occupies slots 1 to n.
    std::vector<AStarNode*> _open;
    astar::CrossType _crossType = 1;
    AStarNode* _start = nullptr;
    AStarNode* _goal = nullptr;
    int32_t _searchCounter = 1;
    std::vector<AStarPath*> _path;
    float _startPixelX = 0.0f;
    float _startPixelY = 0.0f;
    float _endPixelX = 0.0f;
    float _endPixelY = 0.0f;
};
