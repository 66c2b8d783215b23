// Prints what the effect loaders make of effect and particle files, one fact per line,
// for checking against an independent reading (tests/game/fx/check_fx.py).
//   fxdump ROOT MODE FILE...   ROOT holds "EffectSystem/"; MODE 0 parses only, 1 loads fully;
//   a FILE under "EffectSystem/Particle/" is a particle file, any other an effect file.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/fx/EffectArchetype.h"
#include "game/fx/EffectConstants.h"
#include "game/fx/FxArchetypeCache.h"
#include "game/fx/ParticleArchetype.h"
#include "game/fx/RandomTable.h"
#include "io/FileUtils.h"

using namespace gx::fx;

namespace {

// Nine significant digits are enough to tell any two floats apart, so a comparison of the text
// misses no difference.
void printMaterial(const EffectMaterial& m) {
    std::printf("material %s %u %u %.9g %.9g %.9g %.9g\n", m.uniqueKey.c_str(), m.srcFactor, m.dstFactor,
                m.color.x, m.color.y, m.color.z, m.color.w);
}

void printEffect(const EffectArchetype& e) {
    std::printf("effect %d\n", e.maxKeyFrame);
    // The word is printed even when the track is empty, so each effect has a shake line.
    std::printf("shake");
    for (const auto& entry : e.shakeTrack)
        std::printf(" %d=%.9g", entry.first, entry.second);
    std::printf("\n");
    for (const auto& layer : e.layers) {
        std::string bits;
        // One digit per entry, in order: visible, hidden, visible prints as [101].
        for (bool bit : layer->visibility)
            bits += bit ? '1' : '0';
        std::printf("layer %s %d %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g [%s]\n", layer->name.c_str(),
                    layer->type, layer->position.x, layer->position.y, layer->position.z, layer->scale.x,
                    layer->scale.y, layer->scale.z, layer->rotation.x, layer->rotation.y, layer->rotation.z,
                    bits.c_str());
        // The class of the layer decides what follows, not its type number, which is only printed.
        // A layer of none of these three classes gets no material line and goes straight on to its
        // motions.
        if (auto* model = dynamic_cast<const ModelLayerArchetype*>(layer.get())) {
            printMaterial(model->material);
            std::printf("model %s %s\n", model->modelPath.c_str(), model->actionName.c_str());
        } else if (auto* geometry = dynamic_cast<const GeometryLayerArchetype*>(layer.get())) {
            printMaterial(geometry->material);
        } else if (auto* particle = dynamic_cast<const ParticleLayerArchetype*>(layer.get())) {
            printMaterial(particle->material);
            std::printf("particle-layer %s\n", particle->particlePath.c_str());
        }
        for (const MotionArchetype& motion : layer->motions) {
            std::printf("motion %d %d", motion.type, motion.lastKeyFrame);
            // The number of values may differ between motions, so they run to the end of the line.
            for (float v : motion.values)
                std::printf(" %.9g", v);
            std::printf("\n");
        }
    }
}

void printParticle(const ParticleArchetype& p) {
    std::printf("particle %.9g %.9g %d %d %d %d %d %d\n", p.emitCount, p.emitDuration, p.poolSize, p.emitType,
                p.emitterShape, p.emitPlace, p.motionType, p.useTimeGrowth);
    // Each mixer is printed with its index, so an empty one still shows as a line and the later
    // ones keep their numbers.
    for (size_t i = 0; i < p.colourMixers.size(); ++i) {
        std::printf("colour %zu", i);
        for (const auto& entry : p.colourMixers[i])
            std::printf(" %.9g:%.9g,%.9g,%.9g", entry.first, entry.second.x, entry.second.y, entry.second.z);
        std::printf("\n");
    }
    for (size_t i = 0; i < p.alphaMixers.size(); ++i) {
        std::printf("alpha %zu", i);
        for (const auto& entry : p.alphaMixers[i])
            std::printf(" %.9g:%.9g", entry.first, entry.second);
        std::printf("\n");
    }
    std::printf("table");
    // Samples at most the first two values of each of the two tables, direction first, all on one
    // line. A shorter table just adds fewer numbers, without a mark to show where the next one
    // begins.
    for (const RandomTable* table : {p.randomDirection[0], p.randomLife})
        for (size_t i = 0; i < 2 && i < table->values.size(); ++i)
            std::printf(" %.9g", table->values[i]);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    // The program name, ROOT, MODE and at least one FILE make four.
    if (argc < 4) {
        std::fprintf(stderr, "usage: fxdump ROOT MODE FILE...\n");
        return 2;
    }
    char resolved[4096];
    // Makes ROOT absolute; when it cannot be resolved, the argument is used as given.
    std::string root = realpath(argv[1], resolved) ? resolved : argv[1];
    if (root.back() != '/')
        root += '/';
    // Has to come before the constants and archetypes are loaded, since FILE names are given
    // relative to ROOT.
    gx::FileUtils::getInstance()->setSearchPaths({root});
    // Text that is not a number becomes 0, the mode that only parses.
    const int mode = std::atoi(argv[2]);
    // Effects load the constants before their particle files; a particle file alone here too.
    EffectConstants::load();
    int failures = 0;
    for (int i = 3; i < argc; ++i) {
        const std::string file = argv[i];
        std::printf("file %s\n", file.c_str());
        // Tests for a prefix, not for the folder anywhere in the path: "EffectSystem/Particle/a"
        // is a particle file, "./EffectSystem/Particle/a" is read as an effect.
        if (file.find("EffectSystem/Particle/") == 0) {
            // The cache hands out a plain pointer that is not deleted here; null means the file
            // could not be loaded.
            const ParticleArchetype* particle =
                FxArchetypeCache::getInstance()->getParticleArchetype(file, mode);
            if (particle)
                printParticle(*particle);
            else
                std::printf("failed\n"), ++failures;
        } else {
            const EffectArchetype* effect = FxArchetypeCache::getInstance()->getEffectArchetype(file, mode);
            if (effect)
                printEffect(*effect);
            else
                std::printf("failed\n"), ++failures;
        }
    }
    // A failed file prints "failed" and the run goes on, so one bad file still leaves the facts of
    // the others in the output and shows up here as status 1.
    return failures == 0 ? 0 : 1;
}
