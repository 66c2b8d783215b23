/*
 * Checks how a packed map file becomes an AStarMapInfo and then an AStarGrid. The tests pack
 * msgpack bytes in memory with the support header's helpers, decode them, and compare the sizes,
 * cell data and passability that come out. One table lists inputs that must load or be refused,
 * with sizes on both sides of the limits. The last test takes the same bytes through a file on
 * disk.
 */
#include <algorithm>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/TempFolder.h"
#include "AStarTestSupport.h"
#include "game/astar/AStarCellData.h"
#include "game/astar/AStarGrid.h"
#include "game/astar/AStarMapInfo.h"

using namespace astartest;

namespace {

// Packs a map of 16 x 10 cells with data in four of them, two at opposite corners. The extra
// entries go after the standard ones and replace nothing, so an extra "gridDatas" puts that key in
// the root map twice. The map header still matches, because packRoot counts the whole list.
std::string standardMap(const std::vector<std::pair<std::string, std::function<void(Packer&)>>>& extra = {}) {
    std::vector<std::pair<std::string, std::function<void(Packer&)>>> entries = {
        {"mapId", integer(12)},        {"totalWidth", integer(1000)},
        {"totalHeight", integer(640)}, {"gridWidth", integer(64)},
        {"gridHeight", integer(64)},   {"gridDatas", cells({{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {15, 9, 0}})},
    };
    for (const auto& entry : extra)
        entries.push_back(entry);
    return packRoot(entries);
}

// The size is passed along with the pointer because packed bytes may contain zeros.
bool decode(const std::string& bytes, AStarMapInfo& info) {
    return AStarMapInfo::decode(bytes.data(), bytes.size(), info);
}

} // namespace

TEST(AStarMapInfo, ReadsTheKeysAndBuildsTheGrid) {
    AStarMapInfo info;
    // A key the decoder does not know must not fail the load.
    ASSERT_TRUE(decode(standardMap({{"unknown", integer(5)}}), info));
    EXPECT_EQ(info.mapId, 12);
    EXPECT_EQ(info.columns(), 16u); // 1000 / 64, the last column partial
    // 640 / 64 is exactly 10, so no partial row is added.
    EXPECT_EQ(info.rows(), 10u);
    AStarGrid grid(info);
    EXPECT_EQ(grid.getMapId(), 12);
    EXPECT_EQ(grid.getColumns(), 16u);
    EXPECT_EQ(grid.getRows(), 10u);
    // The last cell of the grid, column 15 of 16 and row 9 of 10, so an index that is off by one
    // shows here.
    const AStarCellData* cell = grid.getCellData(15, 9);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->bossData, "boss15");
    EXPECT_EQ(cell->funcData, "func9");
    // cells() packs column * 100 + row, here 15 * 100 + 9. Column and row give different values,
    // so swapping them would be noticed.
    EXPECT_EQ(cell->cover, 1509);
    // A cell inside the grid but without data gives null, the same answer as the two positions
    // outside it below.
    EXPECT_EQ(grid.getCellData(3, 3), nullptr);
    EXPECT_EQ(grid.getCellData(16, 0), nullptr);
    EXPECT_EQ(grid.getCellData(-1, 0), nullptr);
}

// A permit bit closes a cell to a crossing type: permit 1 stops type 1 and lets type 2 through,
// permit 2 does the reverse, and permit 3 stops both. Type 0 gets the same answers as type 1 here.
// A cell without data is open.
TEST(AStarMapInfo, PermitBitsAgainstCrossingTypes) {
    AStarMapInfo info;
    ASSERT_TRUE(decode(standardMap(), info));
    AStarGrid grid(info);
    struct Case {
        int column, crossType;
        bool passable;
    };
    // Cells (0, 0) permit 1, (1, 0) permit 2, (2, 0) permit 3, (3, 0) absent.
    const Case cases[] = {{0, 1, false}, {0, 0, false}, {0, 3, false}, {0, 2, true},
                          {1, 1, true},  {1, 0, true},  {1, 2, false}, {2, 1, false},
                          {2, 2, false}, {3, 1, true},  {3, 2, true}};
    for (const Case& c : cases)
        EXPECT_EQ(grid.isPassable(c.column, 0, c.crossType), c.passable)
            << c.column << " type " << c.crossType;
    // Positions outside the grid are not passable, one column past the end and one row before the
    // start.
    EXPECT_FALSE(grid.isPassable(16, 0, 1));
    EXPECT_FALSE(grid.isPassable(0, -1, 1));
    // Column 3 has no cell data, so this shows that a block works without any. Removing it below
    // opens the cell again.
    grid.addBlock(3, 0);
    EXPECT_FALSE(grid.isPassable(3, 0, 2));
    grid.addBlock(99, 99); // ignored
    grid.removeBlock(3, 0);
    EXPECT_TRUE(grid.isPassable(3, 0, 1));
}

TEST(AStarMapInfo, RefusesBadFiles) {

    // Packs the four sizes and nothing else. The rows that load with it therefore also show that
    // "mapId" and "gridDatas" may be absent.
    auto sizes = [](int64_t tw, int64_t th, int64_t gw, int64_t gh) {
        return packRoot({{"totalWidth", integer(tw)},
                         {"totalHeight", integer(th)},
                         {"gridWidth", integer(gw)},
                         {"gridHeight", integer(gh)}});
    };
    // The cell sizes are valid, which leaves the text in "mapId" as the reason for refusal.
    const std::string text = packRoot({{"mapId", [](Packer& p) { p.pack(std::string("12")); }},
                                       {"gridWidth", integer(8)},
                                       {"gridHeight", integer(8)}});
    // Column "0", row "0", with a fractional permit. It follows the valid "gridDatas" of
    // standardMap, so the refusal also shows that a repeated key is still checked.
    const std::string cellText = standardMap({{"gridDatas", [](Packer& p) {
                                                   p.pack_map(1);
                                                   p.pack(std::string("0"));
                                                   p.pack_map(1);
                                                   p.pack(std::string("0"));
                                                   p.pack_map(1);
                                                   p.pack(std::string("p"));
                                                   p.pack(1.5);
                                               }}});
    // The number 3 stands where the column's map of rows belongs.
    const std::string columnNotMap = standardMap({{"gridDatas", [](Packer& p) {
                                                       p.pack_map(1);
                                                       p.pack(std::string("0"));
                                                       p.pack(3);
                                                   }}});
    const std::string tooBig = packRoot({{"mapId", integer(int64_t(1) << 40)}, {"gridWidth", integer(8)}});
    // The length is given so that the string takes exactly these four bytes, a complete array of
    // three integers.
    const std::string notMap = std::string("\x93\x01\x02\x03", 4);
    // No entries follow the header, so the load has to fail on the missing data whatever count is
    // announced.
    const std::string hugeAnnounced("\xdf\xff\xff\xff\xff", 5); // a map of 2^32 - 1 entries
    const std::string deep(64, '\x91');                         // arrays nested 64 deep
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
    };
    // The size rows mark two separate limits. A side may have 32767 cells but not 32768, and the
    // whole grid may have 2048 * 2048 = 4,194,304. 2049 x 2048 is refused although both sides are
    // far below 32767, so there it is the product that counts. A map of 0 x 0 is accepted.
    const Case cases[] = {
        {"sizes", sizes(1000, 640, 64, 64), true},
        {"empty map", sizes(0, 0, 8, 8), true},
        {"mapId as text", text, false},
        {"permit as float", cellText, false},
        {"column not a map", columnNotMap, false},
        {"mapId beyond int32", tooBig, false},
        {"root not a map", notMap, false},
        {"cell width 0", sizes(100, 100, 0, 10), false},
        {"cell height negative", sizes(100, 100, 10, -4), false},
        {"absent cell sizes", packRoot({{"mapId", integer(1)}}), false},
        {"negative width", sizes(-10, 100, 10, 10), false},
        {"32767 columns", sizes(32767, 1, 1, 1), true},
        {"32768 columns", sizes(32768, 1, 1, 1), false},
        {"32768 rows", sizes(1, 32768, 1, 1), false},
        {"4,194,304 cells", sizes(2048, 2048, 1, 1), true},
        {"4,194,305 cells", sizes(4194305, 1, 1, 1), false},
        {"too many cells", sizes(2049, 2048, 1, 1), false},
        {"not msgpack", std::string("\xc1", 1), false},
        {"truncated", standardMap().substr(0, 40), false},
        {"huge announced map", hugeAnnounced, false},
        {"too deep", deep, false},
        {"nothing", std::string(), false},
    };
    for (const Case& c : cases) {
        // A new object for each case, so that values from an earlier load cannot affect the next.
        AStarMapInfo info;
        EXPECT_EQ(decode(c.bytes, info), c.loads) << c.name;
    }
}

TEST(AStarMapInfo, LoadsFromAFile) {
    testsupport::TempFolder folder;
    const std::string path = folder.path() + "/map.bin";
    const std::string bytes = standardMap();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded below.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    AStarMapInfo info;
    EXPECT_TRUE(loadAStarMapFile(path, info));
    // The outer map is keyed by column, and the standard cells lie in four different columns: 0,
    // 1, 2 and 15.
    EXPECT_EQ(info.gridDatas.size(), 4u);
    AStarMapInfo missing;
    EXPECT_FALSE(loadAStarMapFile(folder.path() + "/absent.bin", missing));
    // Creates a file of no bytes. It can be opened, unlike the absent one above, but must fail all
    // the same.
    std::ofstream(folder.path() + "/empty.bin").close();
    EXPECT_FALSE(loadAStarMapFile(folder.path() + "/empty.bin", missing));
}
