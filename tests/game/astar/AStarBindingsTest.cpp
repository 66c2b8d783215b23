/*
 * Drives the path-finding classes through their Lua bindings, with scripts that append results to
 * a list the test compares as one string. The fixture writes a small map file and hands its path
 * to the scripts as a global. Grids arrive through a callback, so tests that need one request it,
 * pump until the script's global is set, and only then run the rest. Besides paths, the tests
 * cover the pool of path points, the release of handlers and the argument errors.
 */
#include <string>

#include <gtest/gtest.h>

#include "../services/ServicesTestSupport.h"
#include "AStarTestSupport.h"
#include "game/astar/MapAStar.h"
#include "scripting/ScriptRefMaps.h"
#include "support/LuaChunk.h"

using namespace astartest;

namespace {

class AStarBindingsTest : public gametest::ScriptServicesTest {
protected:
    void SetUp() override {
        ScriptServicesTest::SetUp();
        file = gametest::root() + "/maps/scripted.bin";
        // A map of 50 by 50 with cells of 10 by 10 has five columns and five rows, 0 to 4. The
        // three listed cells form a wall in column 3 from row 1 to row 3, leaving rows 0 and 4
        // open.
        gametest::writeBytes(file, packRoot({{"mapId", integer(5)},
                                             {"totalWidth", integer(50)},
                                             {"totalHeight", integer(50)},
                                             {"gridWidth", integer(10)},
                                             {"gridHeight", integer(10)},
                                             {"gridDatas", cells({{3, 1, 3}, {3, 2, 3}, {3, 3, 3}})}}));
        // The path is pasted into a single-quoted Lua string, so it must contain no quote or
        // backslash.
        run("mapFile = '" + file + "'");
    }
    void TearDown() override {
        // Goes before the base teardown, because requests still waiting hold handlers that refer
        // to functions in the script state.
        MapAStar::destroyInstance();
        ScriptServicesTest::TearDown();
    }
    // The error a script line raises.
    std::string errorOf(const std::string& code) { return testsupport::luaChunkError(L, code); }
    std::string file;
};

} // namespace

TEST_F(AStarBindingsTest, ScriptsGetAGridAndFindPaths) {
    run(R"(
        MapAStar:getInstance():getAStarAsync(5, mapFile, function(grid) astar = grid end)
    )");
    // The load finishes some time after the request returns, so the global stays nil until the
    // callback has run during pumping.
    ASSERT_TRUE(pumpUntil([&] {
        lua_getglobal(L, "astar");
        const bool got = !lua_isnil(L, -1);
        lua_pop(L, 1);
        return got;
    }));
    run(R"(
        local function show(path)
            local out = {}
            for _, p in ipairs(path) do
                out[#out + 1] = p:getCellX() .. ',' .. p:getCellY() .. (p:isPass() and '*' or '')
            end
            return table.concat(out, ' ')
        end
        calls[#calls + 1] = astar:getMapId()
        calls[#calls + 1] = show(astar:findPath(0, 0, 4, 0))
        calls[#calls + 1] = show(astar:findPath(1, 2, 5, 2, 1))
        calls[#calls + 1] = show(astar:findPathPixel(15, 25, 45, 25))
        astar:addBlock(4, 0)
        calls[#calls + 1] = show(astar:findPath(0, 0, 4, 0))
        calls[#calls + 1] = astar:getCellData(3, 1).permit .. ' ' .. tostring(astar:getCellData(0, 0))
        local cached = false
        MapAStar:getInstance():getAStarAsync(5, 'other', function(grid) cached = grid == astar end)
        calls[#calls + 1] = tostring(cached)
    )");
    // A straight run is given by its end alone: 0,0 to 4,0 yields "4,0". The search towards column
    // 5, past the last column, yields an empty path. Pixels 15,25 and 45,25 are cells 1,2 and 4,2,
    // and the route rounds the wall through row 4. Once 4,0 is blocked, the path stops at 3,0. The
    // closing "true" needs the cached grid to be handed over before getAStarAsync returns, with
    // the different file name ignored.
    EXPECT_EQ(calls(), "5|4,0||2,4 4,4 4,2|3,0|3 nil|true");
}

// A script's own points go back once; a second revert, or a revert of a point of a grid's path,
// changes nothing, so the pool never hands one point to two holders. A point never put back is
// still the pool's (the leak check at exit says so).
TEST_F(AStarBindingsTest, PathPointsGoBackToThePoolOnceAndOnlyFromTheirHolder) {
    run(R"(
        MapAStar:getInstance():getAStarAsync(5, mapFile, function(grid) astar = grid end)
    )");
    ASSERT_TRUE(pumpUntil([&] {
        lua_getglobal(L, "astar");
        const bool got = !lua_isnil(L, -1);
        lua_pop(L, 1);
        return got;
    }));
    run(R"(
        kept = AStarPath:get(7, 8)
        local mine = AStarPath:get(1, 2)
        mine:revert()
        mine:revert()
        local a, b = AStarPath:get(3, 4), AStarPath:get(5, 6)
        calls[#calls + 1] = tostring(a ~= b) .. ' ' .. a:getCellX() .. ',' .. b:getCellX()
        local path = astar:findPath(0, 0, 4, 0)
        path[1]:revert()
        local c = AStarPath:get(9, 9)
        calls[#calls + 1] = path[1]:getCellX() .. ',' .. path[1]:getCellY() .. ' ' .. c:getCellX()
        a:revert()
        b:revert()
        c:revert()
    )");
    // Had the double revert pooled one point twice, a and b would be the same object and both
    // would read 5. Had path[1] entered the pool, c could have taken it over and the path would
    // read 9,9 instead of 4,0.
    EXPECT_EQ(calls(), "true 3,5|4,0 9");
}

// A request's handler is let go of once it has been called, and when the request is dropped
// uncalled: a game asking on every path query keeps no more script functions than before.
TEST_F(AStarBindingsTest, AHandlerIsLetGoOfOnceCalledOrDropped) {
    run("registry = MapAStar:getInstance()\n"
        "registry:getAStarAsync(5, mapFile, function(grid) astar = grid end)");
    ASSERT_TRUE(pumpUntil([&] {
        lua_getglobal(L, "astar");
        const bool got = !lua_isnil(L, -1);
        lua_pop(L, 1);
        return got;
    }));
    // The baseline is taken after the first grid has arrived, so references held for other reasons
    // count equally on both sides. Map 5 is cached from here on.
    const size_t kept = gx::ScriptRefMaps::count(L);
    run(R"(
        for i = 1, 200 do
            registry:getAStarAsync(5, mapFile, function(grid) found = grid end)
            registry:getAStarAsync(6, 'missing.bin', function(grid) found = grid end)
        end
        registry:getAStarAsync(7, mapFile, function(grid) error('never called') end)
    )");
    MapAStar::destroyInstance(); // drops the loads under way
    // Pumped rather than checked at once, so that handlers released only in a later pass are
    // counted as gone too.
    EXPECT_TRUE(pumpUntil([&] { return gx::ScriptRefMaps::count(L) == kept; }))
        << gx::ScriptRefMaps::count(L) - kept << " handlers kept";
}

TEST_F(AStarBindingsTest, WrongCountsAndArguments) {
    // The count in the message leaves out the object before the colon: the id and the file make 2.
    EXPECT_NE(errorOf("MapAStar:getInstance():getAStarAsync(5, mapFile)")
                  .find("MapAStar:getAStarAsync has wrong number of arguments: 2, was expecting 3 \n"),
              std::string::npos);
    // The number of arguments is right here and print is a valid function, so the table in place
    // of the map id is what gets refused.
    EXPECT_NE(errorOf("MapAStar:getInstance():getAStarAsync({}, mapFile, print)")
                  .find("invalid arguments in function 'lua_kel_util_MapAStar_getAStarAsync'"),
              std::string::npos);
}
