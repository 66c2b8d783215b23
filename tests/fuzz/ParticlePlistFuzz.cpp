// Particle property lists, XML and binary, through the file layer's property-list reader
// into a particle system, inline image included; then a few updates with whatever the
// list set, so that no value a list can carry breaks the simulation or the quad writing.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "base/AutoreleasePool.h"
#include "base/Value.h"
#include "director/Director.h"
#include "host/surface/SurfaceFactory.h"
#include "io/FileUtils.h"
#include "particles/ParticleSystemQuad.h"
#include "renderer/TextureCache.h"

namespace {

// Textures need a current GL context: one headless surface for the whole run.
bool haveContext() {
    static std::unique_ptr<host::Surface> surface;
    static bool tried = false;
    if (!tried) {
        tried = true;
        host::SurfaceConfig config;
        config.width = 16;
        config.height = 16;
        config.forceHeadless = true;
        surface = host::SurfaceFactory::create(config, nullptr);
        if (surface && !surface->makeCurrent())
            surface.reset();
    }
    return surface != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!haveContext())
        std::abort();
    gx::ValueMap map = gx::FileUtils::getInstance()->getValueMapFromData(reinterpret_cast<const char*>(data),
                                                                         static_cast<int>(size));
    // Big systems are allowed, only slow: the reader's own limit is tested elsewhere.
    if (map["maxParticles"].asInt() > 4096)
        return 0;
    auto* system = new gx::ParticleSystemQuad();
    if (system->initWithDictionary(map, "")) {
        system->updateWithNoTime();
        for (int i = 0; i < 4; ++i)
            system->update(0.25f);
        system->setTotalParticles(system->getTotalParticles() + 3);
        system->update(0.25f);
    }
    system->release();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    // Inline images are cached under their list's name; drop them so the cache stays small.
    gx::Director::getInstance()->getTextureCache()->removeAllTextures();
    return 0;
}
