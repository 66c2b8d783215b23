#include "game/fx/FxArchetypeCache.h"

#include "base/Log.h"
#include "game/fx/EffectArchetype.h"
#include "game/fx/EffectConstants.h"
#include "game/fx/ParticleArchetype.h"

namespace gx {
namespace fx {

FxArchetypeCache* FxArchetypeCache::getInstance() {
    static FxArchetypeCache* cache = new FxArchetypeCache();
    return cache;
}

const EffectArchetype* FxArchetypeCache::getEffectArchetype(const std::string& path, int loadMode) {
    EffectConstants::load();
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

} // namespace fx
} // namespace gx
