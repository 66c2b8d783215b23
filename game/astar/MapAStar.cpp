/*
 * Finds, loads and caches path-finding grids by map id, either at once or through the task pool.
 * Both entry points try the cache first, and a hit makes that grid the most recently used. An
 * asynchronous request for a missing file waits under its file name until the arrival event, then
 * takes the same off-thread route as one whose file is present. Work that outlives the registry is
 * matched by generation number, so a late result never reaches a registry made afterwards.
 */
#include "game/astar/MapAStar.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "game/astar/AStarMapInfo.h"
#include "base/ScriptEngineHolder.h"
#include "director/Director.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerCustom.h"
#include "io/FileUtils.h"
#include "io/ResourceManager.h"
#include "scheduler/AsyncTaskPool.h"
#include "scheduler/Scheduler.h"

namespace {

MapAStar* s_instance = nullptr;
// Goes up by one for each registry made and is not set back on destruction, so a new registry
// differs from the one before.
uint64_t s_generation = 0;
uint32_t s_cacheLimit = 2;

} // namespace

MapAStar::MapAStar() : _generation(++s_generation) {}

MapAStar::~MapAStar() {
    if (gx::EventListenerCustom* listener = _missingResourceListener.get())
        gx::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

MapAStar* MapAStar::getInstance() {
    if (s_instance == nullptr)
        s_instance = new MapAStar();
    return s_instance;
}

void MapAStar::destroyInstance() {
    // A script that kept it gets an error from it from now on, not freed memory.
    if (s_instance != nullptr)
        gx::ScriptEngineHolder::removeScriptValue(s_instance, "MapAStar");
    delete s_instance;
    s_instance = nullptr;
}

// Trims nothing by itself: a lowered limit takes effect when the next grid is added.
void MapAStar::setCacheLimit(uint32_t limit) {
    s_cacheLimit = std::max<uint32_t>(limit, 1);
}

uint32_t MapAStar::getCacheLimit() {
    return s_cacheLimit;
}

AStarGrid* MapAStar::findCached(uint32_t mapId) {
    for (auto it = _grids.begin(); it != _grids.end(); ++it) {
        if (static_cast<uint32_t>((*it)->getMapId()) != mapId)
            continue;
        // Moves the hit to the back, the most recently used end: ids 4, 7, 9 become 7, 9, 4 after
        // a request for 4. The reference is moved out before the erase, so the grid survives it.
        gx::RefPtr<AStarGrid> grid = std::move(*it);
        _grids.erase(it);
        _grids.push_back(std::move(grid));
        return _grids.back().get();
    }
    return nullptr;
}

void MapAStar::addGrid(AStarGrid* grid) {
    // With a limit of 2, adding 9 to 4 and 7 drops 4. The limit is at least 1, so the grid just
    // added stays.
    _grids.emplace_back(grid);
    while (_grids.size() > s_cacheLimit)
        _grids.erase(_grids.begin());
}

AStarGrid* MapAStar::getAStar(uint32_t mapId, const std::string& fileName) {
    if (AStarGrid* cached = findCached(mapId))
        return cached;
    if (!gx::FileUtils::getInstance()->isFileExist(fileName)) {
        gx::ResourceManager::getInstance()->toDownloadRes(fileName);
        return nullptr;
    }
    AStarMapInfo info;
    if (!loadAStarMapFile(fileName, info))
        return nullptr;
    auto grid = gx::RefPtr<AStarGrid>::adopt(new AStarGrid(info));
    addGrid(grid.get());
    // The local reference ends here; the cache's own keeps the returned grid alive.
    return grid.get();
}

void MapAStar::getAStarAsync(uint32_t mapId, const std::string& fileName, Completion completion) {
    if (AStarGrid* cached = findCached(mapId)) {
        completion(cached);
        return;
    }
    gx::ResourceManager* resources = gx::ResourceManager::getInstance();
    // Without a loaded file list both checks are skipped, and a file that cannot be read shows up
    // as a failed load.
    if (resources->isLoadedGameFileList()) {
        if (!resources->isFileExistGame(fileName)) {
            completion(nullptr);
            return;
        }
        if (!gx::FileUtils::getInstance()->isFileExist(fileName)) {
            // Queued before the download is asked for, so an arrival announced during that call
            // would already find the request.
            waitForFile(fileName, std::move(completion));
            resources->toDownloadRes(fileName);
            return;
        }
    }
    loadOffThread(fileName, std::move(completion));
}

void MapAStar::waitForFile(const std::string& fileName, Completion completion) {
    // One listener serves every waiting file, so a later request never drops an earlier one.
    _waiting[fileName].push_back(std::move(completion));
    if (_missingResourceListener.get() != nullptr)
        return;
    _missingResourceListener.reset(gx::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        gx::ResourceManager::EVENT_MISSING_RESOURCE_GET, [this](gx::EventCustom* event) {
            const char* name = static_cast<const char*>(event->getUserData());
            if (name != nullptr)
                onResourceArrived(name);
        }));
}

void MapAStar::onResourceArrived(const std::string& fileName) {
    auto waiting = _waiting.find(fileName);
    if (waiting == _waiting.end())
        return;
    std::vector<Completion> completions = std::move(waiting->second);
    _waiting.erase(waiting);
    // With no file left to wait for, the listener goes too; the next waitForFile sees the empty
    // reference and adds a new one.
    if (_waiting.empty()) {
        if (gx::EventListenerCustom* listener = _missingResourceListener.get())
            gx::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
        _missingResourceListener.reset();
    }
    for (Completion& completion : completions)
        loadOffThread(fileName, std::move(completion));
}

void MapAStar::loadOffThread(const std::string& fileName, Completion completion) {
    // The worker decodes the file; the grid is built on the main thread, because engine
    // objects are made there only (their ids and reference counts are not atomic).
    auto info = std::make_shared<AStarMapInfo>();
    // Shared by both callbacks: the worker writes info and this flag, and finish reads them
    // afterwards.
    auto loaded = std::make_shared<bool>(false);
    const uint64_t generation = _generation;
    auto finish = [info, loaded, generation, completion = std::move(completion)](void*) {
        // Compares numbers instead of capturing this: a load queued by registry 1 that ends under
        // registry 2 is dropped without calling its completion.
        if (s_instance == nullptr || s_instance->_generation != generation)
            return; // destroyed since: the script state the request belonged to is gone
        if (!*loaded) {
            completion(nullptr);
            return;
        }
        auto grid = gx::RefPtr<AStarGrid>::adopt(new AStarGrid(*info));
        s_instance->addGrid(grid.get());
        completion(grid.get());
    };
    gx::AsyncTaskPool::getInstance()->enqueue(
        gx::AsyncTaskPool::TaskType::TASK_OTHER, std::move(finish), nullptr,
        [fileName, info, loaded, files = gx::FileUtils::sharedInstance()] {
            // The file layer of the moment, held: a script may destroy it under the load.
            const gx::FileUtils::ThreadScope scope(files);
            *loaded = loadAStarMapFile(fileName, *info);
        });
}
