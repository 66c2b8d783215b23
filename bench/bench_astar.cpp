// Grid path finding: 1,000 seeded queries on a 256 x 256 map with walls, the game's grid
// search (with its line tests and straightening) beside a plain A* over the same cells and
// costs (a std::priority_queue over std::vector state), in one run. Also counts the heap
// allocations of the game's search once its pools are warm.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <queue>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/RefPtr.h"
#include "game/astar/AStarGrid.h"
#include "game/astar/AStarMapInfo.h"
#include "game/astar/AStarPath.h"

namespace {
// Counts calls to the replaced operator new in the whole program. The difference between two
// readings gives the allocations made between them.
std::atomic<long> allocations{0};
}

// The replacements below pair malloc with free; inlined into callers, GCC sees a new
// matched with free and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc may answer null for a size of zero, which would look like a full heap, so at least
    // one byte is requested.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
// The sized form has to be replaced as well: memory from the operator new above comes from malloc
// and must go back through free, whichever form the compiler calls.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kSide = 256;
constexpr int kCell = 32;
constexpr int kQueries = 1000;
constexpr float kDiagonal = 1.4142135f;

struct Map {
    std::vector<char> blocked = std::vector<char>(kSide * kSide, 0); // [x * kSide + y]
    // The bounds are tested before the array is read, so any coordinates may be passed, and a cell
    // off the map counts as blocked. The search relies on this when it looks at the neighbours of
    // edge cells.
    bool open(int x, int y) const {
        return x >= 0 && y >= 0 && x < kSide && y < kSide && !blocked[x * kSide + y];
    }
};

struct Query {
    int x1, y1, x2, y2;
};

const Map& map() {
    static const Map m = [] {
        Map out;
        // The fixed seed gives the same walls on every run, which keeps timings comparable.
        std::mt19937 random(256);
        // Wall segments with gaps, so that most queries need a real search.
        for (int wall = 0; wall < 150; ++wall) {
            // Lengths run from 8 to 63 cells.
            const int length = 8 + static_cast<int>(random() % 56);
            int x = static_cast<int>(random() % kSide), y = static_cast<int>(random() % kSide);
            const bool across = random() % 2;
            // A wall grows along x or along y. The part that would pass the edge of the map is
            // dropped by the test inside the loop.
            for (int i = 0; i < length; ++i, across ? ++x : ++y)
                if (x < kSide && y < kSide)
                    out.blocked[x * kSide + y] = 1;
        }
        return out;
    }();
    return m;
}

const std::vector<Query>& queries() {
    static const std::vector<Query> list = [] {
        std::vector<Query> out;
        std::mt19937 random(1000);
        while (out.size() < static_cast<size_t>(kQueries)) {
            // Braced initialisers are evaluated left to right, so the four draws go to x1, y1, x2,
            // y2 in that order with any compiler.
            Query q{static_cast<int>(random() % kSide), static_cast<int>(random() % kSide),
                    static_cast<int>(random() % kSide), static_cast<int>(random() % kSide)};
            // Both ends must be open and must differ. Because they differ, an empty answer from
            // the plain search can only mean that no route exists. Pairs without a route stay in
            // the list.
            if (map().open(q.x1, q.y1) && map().open(q.x2, q.y2) && (q.x1 != q.x2 || q.y1 != q.y2))
                out.push_back(q);
        }
        return out;
    }();
    return list;
}

gx::RefPtr<AStarGrid> makeGrid() {
    AStarMapInfo info;
    info.mapId = 1;
    info.gridWidth = info.gridHeight = kCell;
    info.totalWidth = info.totalHeight = kSide * kCell;
    // Only blocked cells get an entry, keyed by the decimal text of x and then y. The totals above
    // are cells times cell size, 256 * 32 = 8192.
    for (int x = 0; x < kSide; ++x)
        for (int y = 0; y < kSide; ++y)
            if (map().blocked[x * kSide + y])
                info.gridDatas[std::to_string(x)][std::to_string(y)].permit = 3;
    return gx::RefPtr<AStarGrid>::adopt(new AStarGrid(info));
}

// The baseline: textbook A* with the same moves, costs and estimate, returning the cells
// from the goal back to the start.
class PlainAStar {
public:
    std::vector<int> find(const Query& q) {
        const Map& m = map();
        // Costs and closed marks from the last query must be cleared. _parent may keep old values,
        // because the walk back from the goal passes only through cells whose parent was set
        // during this query.
        std::fill(_g.begin(), _g.end(), 1e30f);
        std::fill(_closed.begin(), _closed.end(), 0);
        using Entry = std::pair<float, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        const int start = q.x1 * kSide + q.y1, goal = q.x2 * kSide + q.y2;
        // The cost of the shortest route on an empty map: diagonal steps for the smaller distance,
        // straight ones for the rest. For dx = 5 and dy = 2 that is 2 * 1.414 + 3, about 5.83. It
        // never exceeds the real cost, apart from rounding, which A* needs to find a cheapest
        // path.
        auto estimate = [&](int x, int y) {
            const float dx = static_cast<float>(std::abs(x - q.x2)),
                        dy = static_cast<float>(std::abs(y - q.y2));
            const float low = std::min(dx, dy);
            return low * kDiagonal + (dx + dy - 2.0f * low);
        };
        _g[start] = 0.0f;
        open.push({estimate(q.x1, q.y1), start});
        std::vector<int> path;
        while (!open.empty()) {
            const int node = open.top().second;
            open.pop();
            // A cell is pushed again whenever a cheaper way to it turns up, and its older entries
            // stay in the queue. The cheapest one comes out first, and this test drops the others.
            if (_closed[node])
                continue;
            _closed[node] = 1;
            if (node == goal) {
                // The start itself is not added, so a path of three steps has three cells.
                for (int at = goal; at != start; at = _parent[at])
                    path.push_back(at);
                return path;
            }
            const int x = node / kSide, y = node % kSide;
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    if ((dx == 0 && dy == 0) || !m.open(x + dx, y + dy))
                        continue;
                    // A diagonal step needs both cells beside it open, so a path cannot cut a
                    // wall's corner or slip between two blocked cells that touch diagonally.
                    if (dx != 0 && dy != 0 && (!m.open(x + dx, y) || !m.open(x, y + dy)))
                        continue;
                    const int next = (x + dx) * kSide + y + dy;
                    const float g = _g[node] + (dx != 0 && dy != 0 ? kDiagonal : 1.0f);
                    if (g < _g[next]) {
                        _g[next] = g;
                        _parent[next] = node;
                        open.push({g + estimate(x + dx, y + dy), next});
                    }
                }
            }
        }
        return path;
    }

private:
    // The arrays are allocated once per object and reused by each query, so their allocation stays
    // out of the per-query cost.
    std::vector<float> _g = std::vector<float>(kSide * kSide);
    std::vector<int> _parent = std::vector<int>(kSide * kSide);
    std::vector<char> _closed = std::vector<char>(kSide * kSide);
};

void BM_GridSearch(benchmark::State& state) {
    auto grid = makeGrid();
    size_t points = 0;
    for (auto _ : state)
        for (const Query& q : queries())
            points += grid->findPath(q.x1, q.y1, q.x2, q.y2).size();
    benchmark::DoNotOptimize(points);
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_PlainAStar(benchmark::State& state) {
    PlainAStar search;
    size_t cells = 0, found = 0;
    for (auto _ : state)
        for (const Query& q : queries()) {
            const size_t n = search.find(q).size();
            cells += n;
            found += n > 0;
        }
    benchmark::DoNotOptimize(cells);
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kQueries);
}

// Heap allocations of queries 101 to 1,000 on a fresh grid, beside the one list each
// non-empty answer returns, and the same over a second pass of all 1,000.
void BM_GridSearchAllocations(benchmark::State& state) {
    long afterWarmUp = 0, secondPass = 0, lists = 0, found = 0, unreachable = 0;
    for (auto _ : state) {
        auto grid = makeGrid();
        lists = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < kQueries; ++i) {
                // The query is fetched before the counter is read, so building the list on its
                // first use is not counted as the search's work.
                const Query& q = queries()[i];
                const long before = allocations.load();
                const bool any = !grid->findPath(q.x1, q.y1, q.x2, q.y2).empty();
                // The list handed back with a non-empty answer accounts for one allocation and is
                // taken off. A search that allocates only that list therefore scores 0.
                const long made = allocations.load() - before - (any ? 1 : 0);
                // The first 100 queries of the first pass serve as warm-up and are left out of the
                // count.
                if (pass == 0 && i >= 100)
                    afterWarmUp += made;
                if (pass == 1) {
                    secondPass += made;
                    found += any;
                    unreachable += !any;
                }
                lists += any;
            }
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["allocs_q101_1000"] = static_cast<double>(afterWarmUp) / runs;
    state.counters["allocs_second_pass"] = static_cast<double>(secondPass) / runs;
    state.counters["found"] = static_cast<double>(found) / runs;
    state.counters["unreachable"] = static_cast<double>(unreachable) / runs;
}

} // namespace

BENCHMARK(BM_GridSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainAStar)->Unit(benchmark::kMillisecond);
// A single iteration is enough, since it makes its own grid and runs both passes, and what it
// reports is counts rather than a time.
BENCHMARK(BM_GridSearchAllocations)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
