#pragma once

// Map files packed here with msgpack, and grids drawn as text: '.' a cell without data,
// '#' permit 3, '1' permit 1, '2' permit 2, 'o' an open cell with data (permit 0).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#ifndef MSGPACK_NO_BOOST
#define MSGPACK_NO_BOOST
#endif
#include <msgpack.hpp>

#include "base/RefPtr.h"
#include "game/astar/AStarGrid.h"
#include "game/astar/AStarMapInfo.h"
#include "game/astar/AStarPath.h"

namespace astartest {

using Packer = msgpack::packer<msgpack::sbuffer>;

// A map file with the given root entries, each written by its function.
inline std::string
packRoot(const std::vector<std::pair<std::string, std::function<void(Packer&)>>>& entries) {
    msgpack::sbuffer buffer;
    Packer packer(buffer);
    packer.pack_map(static_cast<uint32_t>(entries.size()));
    for (const auto& entry : entries) {
        packer.pack(entry.first);
        entry.second(packer);
    }
    return std::string(buffer.data(), buffer.size());
}

inline std::function<void(Packer&)> integer(int64_t value) {
    return [value](Packer& packer) { packer.pack(value); };
}

struct Cell {
    int column;
    int row;
    int permit;
};

// "gridDatas" of the cells, each with "p", "b", "f" and "c".
inline std::function<void(Packer&)> cells(const std::vector<Cell>& list) {
    return [list](Packer& packer) {
        std::vector<int> columns;
        for (const Cell& cell : list)
            if (std::find(columns.begin(), columns.end(), cell.column) == columns.end())
                columns.push_back(cell.column);
        packer.pack_map(static_cast<uint32_t>(columns.size()));
        for (int column : columns) {
            packer.pack(std::to_string(column));
            uint32_t count = 0;
            for (const Cell& cell : list)
                count += cell.column == column;
            packer.pack_map(count);
            for (const Cell& cell : list) {
                if (cell.column != column)
                    continue;
                packer.pack(std::to_string(cell.row));
                packer.pack_map(4);
                packer.pack(std::string("p"));
                packer.pack(cell.permit);
                packer.pack(std::string("b"));
                packer.pack(std::string("boss") + std::to_string(column));
                packer.pack(std::string("f"));
                packer.pack(std::string("func") + std::to_string(cell.row));
                packer.pack(std::string("c"));
                packer.pack(column * 100 + cell.row);
            }
        }
    };
}

// A grid of 10 x 10 pixel cells drawn as rows of text, row 0 first (the top of the map).
inline AStarMapInfo drawnMap(const std::vector<std::string>& rows, int32_t mapId = 7) {
    AStarMapInfo info;
    info.mapId = mapId;
    info.gridWidth = 10;
    info.gridHeight = 10;
    info.totalHeight = static_cast<int32_t>(rows.size()) * 10;
    info.totalWidth = rows.empty() ? 0 : static_cast<int32_t>(rows[0].size()) * 10;
    for (size_t row = 0; row < rows.size(); ++row) {
        for (size_t column = 0; column < rows[row].size(); ++column) {
            const char mark = rows[row][column];
            if (mark == '.')
                continue;
            AStarCellData cell;
            cell.permit = mark == '#' ? 3 : mark == '1' ? 1 : mark == '2' ? 2 : 0;
            info.gridDatas[std::to_string(column)][std::to_string(row)] = cell;
        }
    }
    return info;
}

inline gx::RefPtr<AStarGrid> drawnGrid(const std::vector<std::string>& rows) {
    return gx::RefPtr<AStarGrid>::adopt(new AStarGrid(drawnMap(rows)));
}

// "x,y" per point, "x,y*" for a point reached by a pass link, space separated.
inline std::string pathText(const gx::Vector<AStarPath*>& path) {
    std::string out;
    for (const AStarPath* point : path) {
        if (!out.empty())
            out += ' ';
        out += std::to_string(point->getCellX()) + "," + std::to_string(point->getCellY());
        if (point->isPass())
            out += '*';
    }
    return out;
}

} // namespace astartest
