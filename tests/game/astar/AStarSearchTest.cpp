#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AStarTestSupport.h"
#include "game/astar/AStarGrid.h"
#include "game/astar/AStarPath.h"

using namespace astartest;

namespace {

const std::vector<std::string> kWall = {
    ".......", //
    "...#...", //
    "...#...", //
    "...#...", //
    ".......", //
};

} // namespace

TEST(AStarSearch, CellQueries) {
    struct Case {
        const char* name;
        std::vector<std::string> map;
        int x1, y1, x2, y2, type;
        const char* path;
    };
    const Case cases[] = {
        {"open grid: the goal alone", {"....", "....", "...."}, 0, 0, 3, 0, 1, "3,0"},
        {"same cell", {"....", "...."}, 1, 1, 1, 1, 1, ""},
        {"outside", {"....", "...."}, 0, 0, 4, 0, 1, ""},
        {"negative", {"....", "...."}, -1, 0, 2, 0, 1, ""},
        {"wall: around its end, straightened", kWall, 1, 2, 5, 2, 1, "2,4 4,4 5,2"},
        {"diagonal between two blocked neighbours", {".#", "#."}, 0, 0, 1, 1, 1, ""},
        // A diagonal step needs both neighbours open, as the line tests at its corner do.
        {"diagonal with one neighbour open", {".#", ".."}, 0, 0, 1, 1, 1, "0,1 1,1"},
        {"diagonal with both open", {"..", ".."}, 0, 0, 1, 1, 1, "1,1"},
        {"goal moves towards the start", {".....", ".....", ".....", "...#.", "....#"}, 0, 0, 4, 4, 1, "2,2"},
        {"goal moves back to the start", {"...", ".#.", "..#"}, 0, 0, 2, 2, 1, ""},
        {"unreachable goal", {"..#..", "..#..", "..#.."}, 0, 1, 4, 1, 1, ""},
        {"permit 1 is open to type 2", {"..1..", "..1..", "..1.."}, 0, 1, 4, 1, 2, "4,1"},
        {"permit 1 closes type 1", {"..1..", "..1..", "..1.."}, 0, 1, 4, 1, 1, ""},
        {"permit 2 closes type 2", {"..2..", "..2..", "..2.."}, 0, 1, 4, 1, 2, ""},
        {"type 0 reads bit 1", {"..1..", "..1..", "..1.."}, 0, 1, 4, 1, 0, ""},
    };
    for (const Case& c : cases) {
        auto grid = drawnGrid(c.map);
        EXPECT_EQ(pathText(grid->findPath(c.x1, c.y1, c.x2, c.y2, c.type)), c.path) << c.name;
    }
}

TEST(AStarSearch, PassLinkBehindAWall) {
    auto grid = drawnGrid({"..........", "....#.....", "....#.....", "....#.....", "....#....."});
    // Without the link the path goes round the top of the wall.
    EXPECT_EQ(pathText(grid->findPath(1, 2, 9, 2)), "4,0 9,2");
    grid->addPass(2, 2, gx::Vec2(8, 2));
    EXPECT_EQ(pathText(grid->findPath(1, 2, 9, 2)), "2,2 8,2* 9,2");
    grid->removePass(2, 2);
    EXPECT_EQ(pathText(grid->findPath(1, 2, 9, 2)), "4,0 9,2");
    // A target outside the grid is not followed.
    grid->addPass(2, 2, gx::Vec2(40, 2));
    EXPECT_EQ(pathText(grid->findPath(1, 2, 9, 2)), "4,0 9,2");
}

TEST(AStarSearch, BlockAndUnblock) {
    auto grid = drawnGrid({".....", ".....", "....."});
    grid->addBlock(2, 1);
    const std::string around = pathText(grid->findPath(0, 1, 4, 1));
    EXPECT_NE(around, "4,1");
    EXPECT_NE(around, "");
    grid->removeBlock(2, 1);
    EXPECT_EQ(pathText(grid->findPath(0, 1, 4, 1)), "4,1");
    // Blocking a whole column cuts the grid in two, then opening one cell joins it again.
    for (int y = 0; y < 3; ++y)
        grid->addBlock(2, y);
    EXPECT_EQ(pathText(grid->findPath(0, 1, 4, 1)), "");
    grid->removeBlock(2, 0);
    EXPECT_EQ(pathText(grid->findPath(0, 1, 4, 1)), "2,0 4,1");
}

TEST(AStarSearch, PixelQueries) {
    // 10 x 10 pixel cells, 5 rows: pixel y 50 is the top of row 0.
    auto grid = drawnGrid(kWall);
    EXPECT_EQ(pathText(grid->findPathPixel(11, 21, 18, 29)), "") << "one cell";
    EXPECT_EQ(pathText(grid->findPathPixel(-1, 25, 55, 25)), "") << "negative pixel";
    EXPECT_EQ(pathText(grid->findPathPixel(15, 25, 15, 45)), "1,0") << "open line";
    EXPECT_EQ(pathText(grid->findPathPixel(15, 25, 55, 25)), "2,4 4,4 5,2");
    EXPECT_FALSE(grid->isLineBlockedPixel(15, 25, 15, 45, 1));
    EXPECT_TRUE(grid->isLineBlockedPixel(15, 25, 55, 25, 1));
    EXPECT_FALSE(grid->isLineBlockedPixel(-1e30f, 5, 1e30f, 5, 1));
}

// Every kept step is a move the search may make: its end is passable and the line along it
// is clear. Random edits between queries catch links
// left stale by an edit.
TEST(AStarSearch, RandomMapsKeepEveryStepOpen) {
    std::mt19937 random(20261215);
    for (int round = 0; round < 200; ++round) {
        const int columns = 4 + static_cast<int>(random() % 12), rows = 4 + static_cast<int>(random() % 12);
        std::vector<std::string> map(rows, std::string(columns, '.'));
        for (auto& line : map)
            for (char& cell : line)
                cell = "..o.#12"[random() % 7];
        auto grid = drawnGrid(map);
        for (int query = 0; query < 6; ++query) {
            const int type = 1 + static_cast<int>(random() % 2);
            const int x1 = random() % columns, y1 = random() % rows, x2 = random() % columns,
                      y2 = random() % rows;
            if (random() % 2)
                grid->addBlock(random() % columns, random() % rows);
            else
                grid->removeBlock(random() % columns, random() % rows);
            // A blocked start is searched from, but every line from it is blocked.
            if (!grid->isPassable(x1, y1, type))
                continue;
            int x = x1, y = y1;
            for (const AStarPath* point : grid->findPath(x1, y1, x2, y2, type)) {
                ASSERT_TRUE(grid->isPassable(point->getCellX(), point->getCellY(), type))
                    << round << "/" << query;
                // Straightening tests each line from the later point back to the earlier one;
                // float rounding on a grid line can make the other direction differ.
                ASSERT_FALSE(grid->isLineBlocked(point->getCellX(), point->getCellY(), x, y, type))
                    << round << "/" << query << " from " << x << "," << y;
                x = point->getCellX();
                y = point->getCellY();
            }
        }
    }
}
