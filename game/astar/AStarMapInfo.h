#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "game/astar/AStarCellData.h"

// A decoded map file: sizes in pixels and the cells by column and row number (decimal text).
struct AStarMapInfo {
    // Map files are refused beyond these: node coordinates are 16-bit.
    static constexpr uint32_t kMaxSide = 32767;
    static constexpr uint32_t kMaxCells = 4194304;

    int32_t mapId = 0;
    int32_t gridHeight = 0;
    int32_t gridWidth = 0;
    int32_t totalHeight = 0;
    int32_t totalWidth = 0;
    std::unordered_map<std::string, std::unordered_map<std::string, AStarCellData>> gridDatas;

    // Ceiling of the map size over the cell size, in float; 0 for a cell size of 0 or less.
    uint32_t columns() const;
    uint32_t rows() const;

    // Decodes a msgpack map file into info. False with one log line for bytes that are not
    // msgpack, values of the wrong type and degenerate sizes ("ERROR! Map data error!").
    static bool decode(const char* bytes, size_t size, AStarMapInfo& info);
};

// Reads and decodes a map file; false for a missing or empty file (no log line) and as
// AStarMapInfo::decode says.
bool loadAStarMapFile(const std::string& fileName, AStarMapInfo& info);
