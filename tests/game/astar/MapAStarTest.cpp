/*
 * Exercises the registry that hands out grids by map id, keeps the most recently used ones up to a
 * limit, and loads the others from files. Loads are tried directly, in the background, and for
 * listed files that have yet to be downloaded. Background results arrive while the main scheduler
 * is updated, so those tests pump frames until a callback has run. The registry, its limit and the
 * game file list are process-wide, and the fixture resets them around each test.
 */
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "../GameTestSupport.h"
#include "AStarTestSupport.h"
#include "director/Director.h"
#include "game/astar/AStarGrid.h"
#include "engine/io/ZipTestSupport.h"
#include "event/EventDispatcher.h"
#include "game/astar/MapAStar.h"
#include "io/FileUtils.h"
#include "io/ResourceManager.h"
#include "scheduler/Scheduler.h"

using namespace astartest;

namespace {

// Supplies the map files and the frame pump. Ids 1 to 4 have valid files, 9 has one that does not
// decode, and other ids have none.
class MapAStarTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        gx::Director::getInstance();
        // No game file list, whatever an earlier test left: the list state is process-wide.
        gx::ResourceManager::getInstance()->updateGameFileList("");
        // Four small maps of 4 x 3 cells, alike except for the id, with cell (1, 1) closed to both
        // crossing types.
        for (int id = 1; id <= 4; ++id)
            gametest::writeBytes(file(id), packRoot({{"mapId", integer(id)},
                                                     {"totalWidth", integer(40)},
                                                     {"totalHeight", integer(30)},
                                                     {"gridWidth", integer(10)},
                                                     {"gridHeight", integer(10)},
                                                     {"gridDatas", cells({{1, 1, 3}})}}));
        // The file exists but its id is text, which makes it a failed decode as opposed to a
        // missing file.
        gametest::writeBytes(file(9), packRoot({{"mapId", [](Packer& p) { p.pack(std::string("9")); }}}));
    }
    void TearDown() override {
        MapAStar::destroyInstance();
        // The list state outlives the manager: no list for the tests that follow.
        gx::ResourceManager::getInstance()->updateGameFileList("");
        gx::ResourceManager::destroyInstance();
        // The limit is static and outlives the instance. One test lowers it, and the others should
        // start from 2.
        MapAStar::setCacheLimit(2);
        GameTest::TearDown();
    }
    static std::string file(int id) { return gametest::root() + "/maps/map" + std::to_string(id) + ".bin"; }
    // Updates the scheduler and sleeps 5 ms per frame, which gives background work real time to
    // finish: 500 frames are at least 2.5 seconds.
    bool pumpUntil(const std::function<bool()>& condition, int frames = 500) {
        for (int i = 0; i < frames && !condition(); ++i) {
            gx::Scheduler::getMain()->update(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Evaluated once more, so a condition met by the last update still counts.
        return condition();
    }
};

} // namespace

// With a limit of 2, loading 3 evicts 1. The hit on 2 then makes 3 the oldest, so loading 4 evicts
// 3 and leaves 2 and 4.
TEST_F(MapAStarTest, KeepsTheMostRecentlyUsedGrids) {
    MapAStar* registry = MapAStar::getInstance();
    AStarGrid* one = registry->getAStar(1, file(1));
    ASSERT_NE(one, nullptr);
    EXPECT_FALSE(one->isPassable(1, 1, 1));
    gx::RefPtr<AStarGrid> kept(one); // a caller's reference outlives the eviction
    AStarGrid* two = registry->getAStar(2, file(2));
    AStarGrid* three = registry->getAStar(3, file(3));
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(registry->getCachedCount(), 2u);
    // The registry has dropped its reference with the eviction, and the one held by kept is left.
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(kept->getMapId(), 1);
    // The lookup goes by id, so the file name does not matter when the grid is cached.
    EXPECT_EQ(registry->getAStar(2, "another name"), two); // a hit: 2 is now the most recent
    AStarGrid* four = registry->getAStar(4, file(4));
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(registry->getAStar(2, ""), two);
    EXPECT_EQ(registry->getAStar(4, ""), four);
    EXPECT_EQ(registry->getAStar(3, ""), nullptr) << "3 was evicted, and the empty name loads nothing";

    // Zero is raised to 1, so the latest grid can still be kept.
    MapAStar::setCacheLimit(0);
    EXPECT_EQ(MapAStar::getCacheLimit(), 1u);
    // Two grids were cached under the old limit. After this load the count must be down to the new
    // one.
    registry->getAStar(1, file(1));
    EXPECT_EQ(registry->getCachedCount(), 1u);
    // Loaded again from its file, as 2 was evicted just before. The new pointer is compared with
    // the next hit and not with two, whose grid the registry has let go.
    AStarGrid* again = registry->getAStar(2, file(2));
    EXPECT_EQ(registry->getCachedCount(), 1u);
    EXPECT_EQ(registry->getAStar(2, ""), again);

    EXPECT_EQ(registry->getAStar(9, file(9)), nullptr) << "mapId as text";
    EXPECT_EQ(registry->getAStar(5, file(5)), nullptr) << "missing";
    // The two failed loads neither added an entry nor pushed out the cached grid.
    EXPECT_EQ(registry->getCachedCount(), 1u);
}

TEST_F(MapAStarTest, LoadsOffTheMainThread) {
    MapAStar* registry = MapAStar::getInstance();
    AStarGrid* cached = registry->getAStar(1, file(1));
    AStarGrid* got = nullptr;
    bool called = false;
    // The empty name would load nothing, so the grid can come only from the cache.
    registry->getAStarAsync(1, "", [&](AStarGrid* grid) {
        called = true;
        got = grid;
    });
    EXPECT_TRUE(called) << "a cached id completes before the call returns";
    EXPECT_EQ(got, cached);

    called = false;
    registry->getAStarAsync(3, file(3), [&](AStarGrid* grid) {
        called = true;
        got = grid;
    });
    // The file is there, yet the callback waits for the scheduler and does not run inside the
    // call.
    EXPECT_FALSE(called);
    ASSERT_TRUE(pumpUntil([&] { return called; }));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->getMapId(), 3);
    // The empty name again proves a hit: the background load has put its grid into the cache.
    EXPECT_EQ(registry->getAStar(3, ""), got);

    called = false;
    // got still points to the grid of map 3, so the null checked below must have come from this
    // callback.
    registry->getAStarAsync(9, file(9), [&](AStarGrid* grid) {
        called = true;
        got = grid;
    });
    ASSERT_TRUE(pumpUntil([&] { return called; }));
    EXPECT_EQ(got, nullptr);
}

// Destroying the registry drops the callbacks of its unfinished loads, and their grids must not
// turn up in the instance created next.
TEST_F(MapAStarTest, LoadsQueuedAtDestructionCompleteIntoNothing) {
    int calls = 0;
    for (int id = 1; id <= 4; ++id)
        MapAStar::getInstance()->getAStarAsync(id, file(id), [&](AStarGrid*) { ++calls; });
    // No frame has been pumped since the four requests, so none of them has been delivered yet.
    MapAStar::destroyInstance();
    MapAStar* fresh = MapAStar::getInstance();
    bool done = false;
    // Map 2 was also requested from the old registry; the new one must complete its own request.
    fresh->getAStarAsync(2, file(2), [&](AStarGrid*) { done = true; });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    // Ten more frames with a condition that is never met, to give late results of the old loads a
    // chance to appear.
    pumpUntil([] { return false; }, 10);
    EXPECT_EQ(calls, 0);
    // One grid, the one asked of the new instance, though four had been requested before.
    EXPECT_EQ(fresh->getCachedCount(), 1u);
}

// Listed files that are not on the device yet: each request waits for its own file, however
// many wait at once, and completes when that file is announced.
TEST_F(MapAStarTest, RequestsForMissingFilesCompleteWhenTheirFilesArrive) {
    const std::string folder = gametest::root() + "/lists";
    ziptest::writeFile(folder + "/list.in", "late-a.bin,0,0\nlate-b.bin,0,0\n");
    // The tool turns the text list into the file that updateGameFileList takes.
    ASSERT_TRUE(ziptest::runTool("reslist", {"gamefiles", folder + "/list.in", folder + "/game.list"}));
    gx::ResourceManager* resources = gx::ResourceManager::getInstance();
    resources->updateGameFileList(folder + "/game.list");
    std::vector<std::string> requested;
    resources->addDownloadResEventHandler([&](const std::string& name) { requested.push_back(name); });
    gx::Director::getInstance()->getEventDispatcher()->setEnabled(true);
    gx::FileUtils::getInstance()->addSearchPath(folder + "/", true); // where downloads land here

    MapAStar* registry = MapAStar::getInstance();
    std::vector<std::string> done;
    // Builds a callback that logs its name and whether it got a grid. It refers to done, which
    // must therefore outlive the requests.
    auto record = [&](const char* name) {
        return [&done, name](AStarGrid* grid) {
            done.push_back(std::string(name) + (grid ? " grid" : " none"));
        };
    };
    registry->getAStarAsync(1, "late-a.bin", record("a"));
    registry->getAStarAsync(2, "late-b.bin", record("b"));
    // A second request for a file already awaited. It waits as well, but the check of requested
    // below shows that the download is asked for once.
    registry->getAStarAsync(1, "late-a.bin", record("a again"));
    registry->getAStarAsync(3, "unlisted.bin", record("unlisted"));
    EXPECT_EQ(done, (std::vector<std::string>{"unlisted none"})) << "an unlisted file completes at once";
    EXPECT_EQ(requested, (std::vector<std::string>{"late-a.bin", "late-b.bin"}));

    // Plays the part of a finished download: copies the bytes of a prepared map under the name
    // FileUtils gives for the listed file, then announces it. The file must be in place before the
    // announcement, which sets off the load.
    auto arrive = [&](const std::string& name, int id) {
        std::ifstream map(file(id), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(map)), std::istreambuf_iterator<char>());
        gametest::writeBytes(folder + "/" + gx::FileUtils::getInstance()->getNewFilename(name), bytes);
        // Clears cached lookups, so that the search for the file starts afresh now that it exists.
        gx::FileUtils::getInstance()->purgeCachedEntries();
        resources->finishMissingRes(name);
    };
    // The second file arrives first. Its request alone completes, and both requests for the other
    // file go on waiting.
    arrive("late-b.bin", 2);
    ASSERT_TRUE(pumpUntil([&] { return done.size() == 2; }));
    EXPECT_EQ(done.back(), "b grid");
    arrive("late-a.bin", 1);
    ASSERT_TRUE(pumpUntil([&] { return done.size() == 4; }));
    // One arrival completes both requests for the first file, in the order they were made.
    EXPECT_EQ(done, (std::vector<std::string>{"unlisted none", "b grid", "a grid", "a again grid"}));
}
