#pragma once

#include <memory>
#include <string>
#include <unordered_map>

namespace gx {
namespace fx {

struct EffectArchetype;
struct ParticleArchetype;

// Effect and particle archetypes per file path and load mode (0 parse only, 1 full load),
// kept for the rest of the process; failures are not kept, so a later request tries again.
class FxArchetypeCache {
public:
    static FxArchetypeCache* getInstance();

    const EffectArchetype* getEffectArchetype(const std::string& path, int loadMode);
    const ParticleArchetype* getParticleArchetype(const std::string& path, int loadMode);

private:
    FxArchetypeCache() = default;

    std::unordered_map<std::string, std::unique_ptr<EffectArchetype>> _effects[2];
    std::unordered_map<std::string, std::unique_ptr<ParticleArchetype>> _particles[2];
};

} // namespace fx
} // namespace gx
