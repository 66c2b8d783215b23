/*
 * Turns the bytes of a msgpack map file into an AStarMapInfo and refuses sizes that a grid cannot
 * take. loadAStarMapFile reads the file and hands its bytes to decode, which unpacks them under
 * fixed limits and lets readInfo walk the nested maps from root to column, row and cell. A value
 * of the wrong type throws from whatever depth it sits at and ends in decode as a plain false. The
 * sizes are checked last, since the keys may come in any order.
 */
#include "game/astar/AStarMapInfo.h"

#include <cmath>
#include <exception>
#include <map>

#include "base/Data.h"
#include "base/Log.h"
#include "io/FileUtils.h"
#include "io/MissingFile.h"

#include <msgpack.hpp>

namespace {

// Decoding limits: a short file cannot announce containers or strings that the decoder
// would allocate before reading them. A map of columns or of rows holds at most 32,767
// entries; a cell nests four maps deep under the root.
const msgpack::unpack_limit kMapFileLimits(/*array*/ 1024, /*map*/ AStarMapInfo::kMaxSide + 1,
                                           /*str*/ 1 << 20, /*bin*/ 1 << 20, /*ext*/ 1 << 10,
                                           /*depth*/ 8);

// Rounds up, so a partly covered last cell counts: 1000 pixels over cells of 64 give 15.625 and
// thus 16. Returning 0 for a cell size of 0 or less keeps such a size out of the division.
uint32_t cellCount(int32_t total, int32_t cell) {
    if (cell <= 0 || total <= 0)
        return 0;
    const float count = std::ceil(static_cast<float>(total) / static_cast<float>(cell));
    return count > 4294967295.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(count);
}

// The keys of a msgpack map as text; a key that is not text is a type error.
template <class Visit> void forEachEntry(const msgpack::object& map, Visit visit) {
    if (map.type != msgpack::type::MAP)
        throw msgpack::type_error();
    for (uint32_t i = 0; i < map.via.map.size; ++i) {
        const msgpack::object_kv& entry = map.via.map.ptr[i];
        visit(entry.key.as<std::string>(), entry.val);
    }
}

// An absent key leaves its field as AStarCellData sets it up, and an unknown key is skipped.
AStarCellData readCell(const msgpack::object& cell) {
    AStarCellData data;
    forEachEntry(cell, [&](const std::string& key, const msgpack::object& value) {
        if (key == "p")
            data.permit = value.as<int32_t>();
        else if (key == "b")
            data.bossData = value.as<std::string>();
        else if (key == "f")
            data.funcData = value.as<std::string>();
        else if (key == "c")
            data.cover = value.as<int32_t>();
    });
    return data;
}

// Writes into info as it goes, so a failure part way leaves the fields read so far behind; info is
// meaningful only after true.
bool readInfo(const msgpack::object& root, AStarMapInfo& info) {
    forEachEntry(root, [&](const std::string& key, const msgpack::object& value) {
        if (key == "mapId")
            info.mapId = value.as<int32_t>();
        else if (key == "totalWidth")
            info.totalWidth = value.as<int32_t>();
        else if (key == "totalHeight")
            info.totalHeight = value.as<int32_t>();
        else if (key == "gridWidth")
            info.gridWidth = value.as<int32_t>();
        else if (key == "gridHeight")
            info.gridHeight = value.as<int32_t>();
        else if (key == "gridDatas") {
            // A repeated gridDatas key replaces the earlier cells, whereas a column repeated
            // inside one adds its rows to those already there.
            info.gridDatas.clear();
            forEachEntry(value, [&](const std::string& column, const msgpack::object& rows) {
                auto& cells = info.gridDatas[column];
                forEachEntry(rows, [&](const std::string& row, const msgpack::object& cell) {
                    cells[row] = readCell(cell);
                });
            });
        }
    });
    // A grid of these sizes would divide by zero or truncate its 16-bit coordinates.
    if (info.gridWidth <= 0 || info.gridHeight <= 0 || info.totalWidth < 0 || info.totalHeight < 0)
        return false;
    const uint32_t columns = info.columns(), rows = info.rows();
    if (columns > AStarMapInfo::kMaxSide || rows > AStarMapInfo::kMaxSide)
        return false;
    // 2048 by 2048 cells make exactly 4,194,304 and pass; one more column is refused although both
    // sides are far below kMaxSide.
    return static_cast<uint64_t>(columns) * rows <= AStarMapInfo::kMaxCells;
}

} // namespace

uint32_t AStarMapInfo::columns() const {
    return cellCount(totalWidth, gridWidth);
}

uint32_t AStarMapInfo::rows() const {
    return cellCount(totalHeight, gridHeight);
}

bool AStarMapInfo::decode(const char* bytes, size_t size, AStarMapInfo& info) {
    // Owns the memory the unpacked objects point into, so it is declared outside the try and
    // outlives readInfo.
    msgpack::object_handle handle;
    try {
        handle = msgpack::unpack(bytes, size, nullptr, nullptr, kMapFileLimits);
    } catch (const std::exception& error) {
        gx::logToSystem("ERROR! Map data is not msgpack: %s", error.what());
        return false;
    }
    bool valid = false;
    try {
        valid = readInfo(handle.get(), info);
    } catch (const msgpack::type_error&) {
        valid = false;
    }
    if (!valid)
        gx::logToSystem("ERROR! Map data error!");
    return valid;
}

bool loadAStarMapFile(const std::string& fileName, AStarMapInfo& info) {
    const gx::Data data = gx::FileUtils::getInstance()->getDataFromFile(fileName);
    if (data.isNull()) {
        gx::MissingFile::noteIfAbsent(fileName, "path-finding map", "MapAStar");
        return false;
    }
    return AStarMapInfo::decode(reinterpret_cast<const char*>(data.getBytes()),
                                static_cast<size_t>(data.getSize()), info);
}
