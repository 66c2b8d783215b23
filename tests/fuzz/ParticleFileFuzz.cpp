// A particle file: the bytes are read with the fixture constants, parse only. A loaded file
// asks for a pool within its bounds and every random table holds a value per slot.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "game/fx/EffectConstants.h"
#include "game/fx/ParticleArchetype.h"
#include "game/fx/RandomTable.h"
#include "io/FileUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        gx::FileUtils::getInstance()->setSearchPaths({VOSTEL_SOURCE_DIR "/tests/data/"});
        gx::fx::EffectConstants::load();
        return gx::fx::EffectConstants::isLoaded();
    }();
    if (!ready)
        std::abort();
    std::unique_ptr<gx::fx::ParticleArchetype> particle(
        gx::fx::loadParticleArchetypeFromText(std::string(reinterpret_cast<const char*>(data), size), false));
    if (!particle)
        return 0;
    if (particle->poolSize < 0 || particle->poolSize > gx::fx::ParticleArchetype::kMaxPoolSize)
        std::abort();
    for (const gx::fx::RandomTable* table :
         {particle->randomLife, particle->randomSize, particle->randomSpin})
        if (table->values.size() < static_cast<size_t>(particle->poolSize))
            std::abort();
    return 0;
}
