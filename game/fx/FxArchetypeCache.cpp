/*
 * Hands out archetypes from maps that own them, loading on a miss, and answers whether an effect's
 * files are present. No archetype entry is erased here, so callers may keep the bare pointers. A
 * check is answered from a kept result, joined to a running checker or started anew, and its end
 * comes back through `takeFinishedChecker`.
 */
#include "game/fx/FxArchetypeCache.h"

#include "base/Log.h"
#include "game/fx/DownloadChecker.h"
#include "game/fx/EffectArchetype.h"
#include "game/fx/EffectConstants.h"
#include "game/fx/ParticleArchetype.h"
#include "io/FileUtils.h"
#include "io/ResourceManager.h"

namespace gx {
namespace fx {

FxArchetypeCache* FxArchetypeCache::getInstance() {
    // Never deleted, so archetype pointers stay valid even while static objects are destroyed at
    // exit.
    static FxArchetypeCache* cache = new FxArchetypeCache();
    return cache;
}

FxArchetypeCache::FxArchetypeCache() {
    _checkResults.max_load_factor(1.0f);
}

FxArchetypeCache::~FxArchetypeCache() = default;

const EffectArchetype* FxArchetypeCache::getEffectArchetype(const std::string& path, int loadMode) {
    EffectConstants::load();
    // Any nonzero mode counts as 1: modes 1 and 5 share an entry, and the index stays inside the
    // two maps.
    const int mode = loadMode != 0 ? 1 : 0;
    auto& map = _effects[mode];
    const auto hit = map.find(path);
    if (hit != map.end())
        return hit->second.get();
    EffectArchetype* loaded = EffectArchetype::loadFromFile(path, mode);
    if (loaded == nullptr) {
        log("failed to parse %s", path.c_str());
        return nullptr;
    }
    map[path].reset(loaded);
    return loaded;
}

const ParticleArchetype* FxArchetypeCache::getParticleArchetype(const std::string& path, int loadMode) {
    const int mode = loadMode != 0 ? 1 : 0;
    auto& map = _particles[mode];
    const auto hit = map.find(path);
    if (hit != map.end())
        return hit->second.get();
    ParticleArchetype* loaded = loadParticleArchetype(path, mode == 1);
    if (loaded == nullptr)
        return nullptr;
    map[path].reset(loaded);
    return loaded;
}

void FxArchetypeCache::checkExistAndDownload(const std::string& name, const CheckCallback& callback) {
    if (_checkResults.count(name) != 0) {
        if (callback)
            callback(_checkResults[name]);
        return;
    }
    const auto running = _runningCheckers.find(name);
    if (running != _runningCheckers.end()) {
        running->second->addCallback(callback);
        return;
    }
    const bool present = FileUtils::getInstance()->isFileExist(name);
    // Neither on disk nor in the game's file list: waiting would be pointless, so the answer is
    // false at once and is not kept.
    if (!present && !ResourceManager::getInstance()->isFileExistGame(name)) {
        if (callback)
            callback(false);
        return;
    }
    auto made = std::make_unique<DownloadChecker>(name);
    DownloadChecker* checker = made.get();
    // The callback may be empty: `FxEffect::create` passes nullptr just to get the files
    // requested.
    checker->addCallback(callback);
    // Registered before it starts, since a check that ends at once must find itself in
    // `takeFinishedChecker`. The bare pointer outlives the move, as only ownership changes hands.
    _runningCheckers.emplace(name, std::move(made));
    // Either may end and delete the checker.
    if (present)
        checker->checkContents(name);
    else
        checker->waitForEffectFile();
}

void FxArchetypeCache::dropRunningCheckers() {
    // Moved out first: a checker's destructor must not meet a half-cleared map.
    auto running = std::move(_runningCheckers);
    // A moved-from map is valid but its contents are unspecified; this makes it surely empty.
    _runningCheckers.clear();
    running.clear();
}

std::unique_ptr<DownloadChecker> FxArchetypeCache::takeFinishedChecker(const std::string& name, bool result) {
    if (result)
        _checkResults[name] = true;
    // The entry leaves the map before the caller destroys the checker, so a new request for the
    // same name cannot join a finished one. Null when no check of that name runs.
    std::unique_ptr<DownloadChecker> checker;
    const auto found = _runningCheckers.find(name);
    if (found != _runningCheckers.end()) {
        checker = std::move(found->second);
        _runningCheckers.erase(found);
    }
    return checker;
}

} // namespace fx
} // namespace gx
