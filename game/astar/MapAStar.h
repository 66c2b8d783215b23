#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/RefPtr.h"
#include "base/TrackedRef.h"
#include "game/astar/AStarGrid.h"

namespace gx {
class EventListenerCustom;
}

// The process-wide registry of A* grids by map id: loads them now or on the task pool,
// keeps the most recently used few, and waits for the download of a missing map file.
// Main thread only; the cache holds one reference to each grid, and a caller that retains
// a grid keeps it after it leaves the cache.
class MapAStar {
public:
    // Called once, on the main thread, with the grid or null on failure.
    using Completion = std::function<void(AStarGrid*)>;

    static MapAStar* getInstance();
    // Releases every cached grid and forgets the waiting requests: loads still queued
    // complete into nothing (the script state they belonged to is gone).
    static void destroyInstance();
    // The largest number of grids kept, for every registry of the process; below 1 sets 1.
    static void setCacheLimit(uint32_t limit);
    static uint32_t getCacheLimit();

    // The cached grid of the id, else the grid loaded from the file now; null when the
    // file is missing (its download is asked for) or does not load.
    AStarGrid* getAStar(uint32_t mapId, const std::string& fileName);
    // The completion runs before this returns for a cached id or a file outside the game
    // file list, else on the main thread once the file is decoded off it; a missing file
    // is downloaded first.
    void getAStarAsync(uint32_t mapId, const std::string& fileName, Completion completion);

    size_t getCachedCount() const { return _grids.size(); }

private:
    MapAStar();
    ~MapAStar();

    AStarGrid* findCached(uint32_t mapId);
    void addGrid(AStarGrid* grid);
    void waitForFile(const std::string& fileName, Completion completion);
    void onResourceArrived(const std::string& fileName);
    void loadOffThread(const std::string& fileName, Completion completion);

    // Least recently used first.
    std::vector<gx::RefPtr<AStarGrid>> _grids;
    // Owned by the event dispatcher, where a script may remove it first.
    gx::TrackedRef<gx::EventListenerCustom> _missingResourceListener;
    // Requests waiting for a download, by file name, in their order.
    std::unordered_map<std::string, std::vector<Completion>> _waiting;
    // Tells the registry a queued load was made for from a later one.
    uint64_t _generation;
};
