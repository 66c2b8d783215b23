// Paths of the grid search against an independent model (tests/support/astar_ref.py) over
// seeded random maps, random edits, both crossing types, cell and pixel queries.
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AStarTestSupport.h"
#include "support/TempFolder.h"
#include "TestPaths.h"
#include "game/astar/AStarGrid.h"

using astartest::pathText;

namespace {

// Runs the model on the command file and returns its output, one line per query. An empty result
// stands for a failure to start or a non-zero exit, and the caller notices it by the count of
// lines.
std::vector<std::string> runModel(const std::string& commandFile) {
    const std::string command =
        "/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/support/astar_ref.py " + commandFile;
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return lines;
    // The output is collected whole before it is split, since a 4096 byte read can end in the
    // middle of a line.
    std::string output;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    // A model that stops halfway has its partial output dropped rather than compared.
    if (pclose(pipe) != 0)
        return {};
    std::istringstream in(output);
    // Empty lines are kept. They are the answers of queries without a path, and dropping one would
    // shift all later answers.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// One query as text, with its round for the failure message, and the path the engine gave.
struct Query {
    std::string command;
    std::string path;
};

} // namespace

// Each edit and query is carried out on the grid and written to the command file in the same
// order. The model replays the file once at the end, so its line i answers queries[i]. An edit
// made on one side only would put the two out of step.
TEST(AStarReference, RandomMapsGiveTheModelsPaths) {
    testsupport::TempFolder folder;
    std::ofstream commands(folder / "commands.txt");
    std::vector<Query> queries;
    // The fixed seed makes a run repeatable, so a reported round can be looked at again.
    std::mt19937 random(1215);
    // Gives 0 to n - 1; n must be above zero.
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

    for (int round = 0; round < 200; ++round) {
        AStarMapInfo info;
        info.gridWidth = 4 + below(29);
        info.gridHeight = 4 + below(29);
        // The last column and row are often partial.
        info.totalWidth = info.gridWidth * (3 + below(14)) - below(info.gridWidth);
        // At most one pixel less than a cell is taken off, so the row count stays the same: 5 rows
        // of 10 pixels minus 9 leaves 41, still 5 rows.
        info.totalHeight = info.gridHeight * (3 + below(14)) - below(info.gridHeight);
        const int columns = static_cast<int>(info.columns()), rows = static_cast<int>(info.rows());
        commands << "map " << columns << ' ' << rows << ' ' << info.gridWidth << ' ' << info.gridHeight << ' '
                 << info.totalWidth << ' ' << info.totalHeight << '\n';
        // Between 3 and 7 cells in ten get a closing permit.
        const int density = 3 + below(5);
        for (int y = 0; y < rows; ++y) {
            std::string row(columns, '.');
            for (int x = 0; x < columns; ++x) {
                // '#' appears twice in the string, so half of the closed cells are closed to both
                // types. The open ones are split between '.' without data and 'o' with permit 0.
                row[x] = below(10) < density ? "#12#"[below(4)] : ".o"[below(2)];
                if (row[x] != '.')
                    info.gridDatas[std::to_string(x)][std::to_string(y)].permit = row[x] == 'o' ? 0
                                                                                  : row[x] == '#'
                                                                                      ? 3
                                                                                      : row[x] - '0';
            }
            commands << "row " << row << '\n';
        }
        auto grid = gx::RefPtr<AStarGrid>::adopt(new AStarGrid(info));

        for (int step = 0; step < 12; ++step) {
            const int x = below(columns), y = below(rows);
            // Two of the six values edit nothing, so some queries also follow each other on an
            // unchanged grid.
            switch (below(6)) {
            case 0:
                grid->addBlock(x, y);
                commands << "block " << x << ' ' << y << '\n';
                break;
            case 1:
                grid->removeBlock(x, y);
                commands << "unblock " << x << ' ' << y << '\n';
                break;
            case 2: {
                // Now and then a target outside the grid, which is never followed.
                const int tx = below(columns + 2), ty = below(rows);
                grid->addPass(x, y, gx::Vec2(static_cast<float>(tx), static_cast<float>(ty)));
                commands << "pass " << x << ' ' << y << ' ' << tx << ' ' << ty << '\n';
                break;
            }
            case 3:
                grid->removePass(x, y);
                commands << "unpass " << x << ' ' << y << '\n';
                break;
            default:
                break;
            }
            const int type = 1 + below(2);
            std::ostringstream query;
            std::string path;
            if (below(2)) {
                // Start and goal are not filtered: they may be blocked or be the same cell, and
                // the model has to agree on those too.
                const int x1 = below(columns), y1 = below(rows), x2 = below(columns), y2 = below(rows);
                query << "cell " << type << ' ' << x1 << ' ' << y1 << ' ' << x2 << ' ' << y2;
                // The path becomes text at once, before later edits and searches on the same grid.
                path = pathText(grid->findPath(x1, y1, x2, y2, type));
            } else {
                // Quarter pixels, exact in text and in float.
                auto pixel = [&](int size) { return static_cast<float>(below(size * 4)) / 4.0f; };
                const float x1 = pixel(info.totalWidth), x2 = pixel(info.totalWidth);
                // Pixel y runs upwards, with the total height at the top of row 0. The shift gives
                // 0.25 up to and including the height, where x gives 0 up to a quarter below the
                // width.
                const float y1 = 0.25f + pixel(info.totalHeight), y2 = 0.25f + pixel(info.totalHeight);
                // Sizes reach at most 32 * 16 = 512, so a value such as 511.75 fits the stream's
                // default six digits.
                query << "pixel " << type << ' ' << x1 << ' ' << y1 << ' ' << x2 << ' ' << y2;
                path = pathText(grid->findPathPixel(x1, y1, x2, y2, type));
            }
            commands << query.str() << '\n';
            queries.push_back({"round " + std::to_string(round) + ": " + query.str(), path});
        }
    }
    // Flushes the commands; the model would otherwise read a file cut short.
    commands.close();

    const std::vector<std::string> model = runModel(folder / "commands.txt");
    // Stops the test here on a mismatch, because the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(model.size(), queries.size()) << "the model did not run";
    int found = 0, differing = 0;
    for (size_t i = 0; i < queries.size(); ++i) {
        found += !queries[i].path.empty();
        // The counter rises on each mismatch, but only the first ten are printed.
        if (model[i] != queries[i].path && ++differing <= 10)
            ADD_FAILURE() << queries[i].command << "\n engine: " << queries[i].path
                          << "\n model:  " << model[i];
    }
    EXPECT_EQ(differing, 0);
    // The maps must give real searches, not only empty answers.
    EXPECT_GT(found, static_cast<int>(queries.size()) / 3);
}
