// An effect file: the bytes are read as an effect with the fixture constants, parse only
// (model and particle files are not looked up). A loaded effect's motions hold one value per
// frame and its layers' visibility stays within what the loader may bake.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "game/fx/EffectArchetype.h"
#include "game/fx/EffectConstants.h"
#include "io/FileUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        gx::FileUtils::getInstance()->setSearchPaths({VOSTEL_SOURCE_DIR "/tests/data/"});
        gx::fx::EffectConstants::load();
        return gx::fx::EffectConstants::isLoaded();
    }();
    if (!ready)
        std::abort();
    std::unique_ptr<gx::fx::EffectArchetype> effect(
        gx::fx::EffectArchetype::loadFromText(std::string(reinterpret_cast<const char*>(data), size), 0));
    if (!effect)
        return 0;
    for (const auto& layer : effect->layers) {
        if (layer->visibility.size() > static_cast<size_t>(gx::fx::EffectArchetype::kMaxBakedValues))
            std::abort();
        for (const gx::fx::MotionArchetype& motion : layer->motions)
            if (motion.values.size() != static_cast<size_t>(effect->maxKeyFrame) + 1)
                std::abort();
    }
    return 0;
}
