// One effect particle layer of 2,000 live particles (continuous emission, rotation, a colour
// gradient, a force and growth-fade), stepped one effect frame and written as quads into its
// batch buffer each iteration (CPU only; nothing is drawn), beside a plain loop that runs the
// same arithmetic on flat arrays: ageing with rebirth, spin, the gradient, the force, the
// size curve, the move, and the rotated quad corners through the same transform. Prints the
// ratio of the two (target at most 2x).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchFrames.h"
#include "BenchSurface.h"
#include "RatioReporter.h"
#include "2d/Node.h"
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "director/Director.h"
#include "game/fx/BatchBufferPosTexColor.h"
#include "game/fx/EffectArchetype.h"
#include "game/fx/EffectConstants.h"
#include "game/fx/EmptyLayer.h"
#include "game/fx/FxArchetypeCache.h"
#include "game/fx/FxEffect.h"
#include "game/fx/ParticleArchetype.h"
#include "game/fx/ParticleLayer.h"
#include "game/fx/ParticleRendererPanel.h"
#include "game/fx/RandomTable.h"
#include "io/FileUtils.h"
#include "math/Mat4.h"
#include "renderer/Renderer.h"

namespace {

// Compares the engine's particle layer with the same kind of motion written out by hand over
// separate arrays. The setup writes three JSON files, loads the particle archetype, enlarges it in
// the cache and only then creates the effect, an order the layer's size depends on. The engine
// benchmark advances that one layer and visits it to write its quads; the plain one makes fresh
// arrays on each run, moves every particle and then writes its four corners. Both use the same
// time step and effect transform.
constexpr int kParticles = 2000;
// Equal to randomValue in the particle file, so the enlarged tables keep the seed the file asks
// for.
constexpr int kSeed = 12345;
constexpr float kStep = 0.033333335f;
constexpr float kLifeFrames = 60.0f;

// The plain loop repeats several of these settings as its own constants: the 200-wide emitter as
// births between -100 and 100, the life of 60 frames, the size of 12, and the 10 and 20 frames of
// growing and fading. Change them in both places.
const char* kParticleFile = R"({"particleType": "flat", "formation": "panel", "emitter_width": 200,
    "emitter_height": 200, "emitType": "continuous", "emitCountType": "count", "birth_count": 100,
    "life": 60, "size": 12, "emitPlace": "surface", "motionType": "random", "speed": 2,
    "isUseAnimationColor": true, "useColorType": "single", "useColorMixer": "16711680;4278255360",
    "isUseAnimationAlpha": false, "frictionEnabled": false, "useForce": true, "forceX": 0, "forceY": -1,
    "forceZ": 0, "forceSize": 2, "useLixinForce": false, "isUseAutoRoation": true,
    "roationType": "fixedAxis", "roationAngle": 360, "roationAngleVar": 0.5, "offsetAngle": 0,
    "offsetAngleVar": 0, "roationX": 0, "roationY": 1, "roationZ": 0, "roationVar": 0,
    "sizeTimeEnabled": true, "addSizeTime": 10, "subSizeTime": 20, "fadeType": "growThenFade",
    "randomValue": 12345})";

// The particleName is the file that rig() writes into EffectSystem/Particle.
const char* kEffectFile = R"({"maxKeyFrame": 100, "layers": [{"parentLayer": {"type": "particle", "uid": "p",
    "hangObjId": "", "frameBlock": {"keyFrames": [{"index": 0, "attributes": 1}]}, "baseLayerAttributes": [],
    "blendType": "alpha0", "isDepthWrite": false, "materialIsDblFace": true, "materialAlpha": 1,
    "materialBright": 1, "vboType": 1, "layerSpecialAttribute": {"particleName": "bench.json"}},
    "childLayers": []}]})";

// Ties the engine's names for each option to the words used in the two files above. The values on
// the right must match those files letter for letter.
const char* kWords = R"({"ELayerTypeParticle": "particle", "ELayerTypeHang": "hang", "BLEND_ALPHA0": "alpha0",
    "particleType3": "flat", "emitterShapeChoose5": "panel", "emitTime2": "continuous", "emmitCount": "count",
    "emitterPosType0": "surface", "axixType0": "random", "useColorType0": "single",
    "roationType1": "fixedAxis", "GROWTHTOFADE": "growThenFade"})";

struct ParticleRig {
    std::unique_ptr<host::Surface> surface;
    gx::RefPtr<gx::fx::FxEffect> effect;
    // Not owned: it points into the effect's tree and is valid while the rig holds the effect.
    // Null means the setup did not get as far as a particle layer.
    gx::fx::ParticleLayer* layer = nullptr;
};

// A file caps one emission cycle at 100 particles; the bench widens the cached archetype to
// 2,000 before any layer is made from it, so that one layer holds them all.
void widen(gx::fx::ParticleArchetype& a) {
    a.emitCount = static_cast<float>(kParticles);
    a.poolSize = kParticles;
    const int offsets[3] = {0, 100, 200};
    // Each table is requested with its length, so a larger pool needs all of them fetched again
    // with kParticles entries. The three axes take positions from tables 0, 100 and 200,
    // directions from 1, 101 and 201, and spin axes from 6, 16 and 26.
    for (int i = 0; i < 3; ++i) {
        a.randomPosition[i] = gx::fx::getRandomTable(kSeed, offsets[i], kParticles);
        a.randomDirection[i] = gx::fx::getRandomTable(kSeed, offsets[i] + 1, kParticles);
        a.randomAxis[i] = gx::fx::getRandomTable(kSeed, 6 + 10 * i, kParticles);
    }
    a.randomSpeed = gx::fx::getRandomTable(kSeed, 301, kParticles);
    a.randomLife = gx::fx::getRandomTable(kSeed, 2, kParticles);
    a.randomSize = gx::fx::getRandomTable(kSeed, 3, kParticles);
    a.randomMixer = gx::fx::getRandomTable(kSeed, 12, kParticles);
    a.randomSpin = gx::fx::getRandomTable(kSeed, 5, kParticles);
}

// The effect's transform: placed, then tilted as every effect node is.
gx::Mat4 effectTransform() {
    gx::Mat4 m;
    gx::Mat4::createTranslation(480, 320, 0, &m);
    gx::Mat4 tilt;
    gx::Mat4::createRotation(gx::Quaternion(gx::Vec3(1, 0, 0), 0.611f), &tilt);
    // Points are tilted about the effect's own origin first and moved to (480, 320) afterwards;
    // the other order would swing that offset round as well.
    m.multiply(tilt);
    return m;
}

ParticleRig* rig() {
    static ParticleRig* made = [] {
        auto* r = new ParticleRig();
        r->surface = bench::openHeadlessSurface("bench_fx_particles", 960, 640);
        if (!r->surface)
            return r;
        const std::filesystem::path folder = bench::makeScratchFolder("bench_fx_particles");
        std::filesystem::create_directories(folder / "EffectSystem/Common");
        std::filesystem::create_directories(folder / "EffectSystem/Particle");
        std::ofstream(folder / "EffectSystem/Common/EffectVunConst.json") << kWords;
        std::ofstream(folder / "EffectSystem/Particle/bench.json") << kParticleFile;
        std::ofstream(folder / "EffectSystem/particles.json") << kEffectFile;
        gx::FileUtils::getInstance()->setSearchPaths({folder.string() + "/"});
        bench::useHeadlessView(960, 640);
        // Has to follow the writing of the words file and the search path, and come before the
        // archetype is asked for, since this setup goes to the cache directly, ahead of any
        // FxEffect::create.
        gx::fx::EffectConstants::load();
        const gx::fx::EffectArchetype* archetype =
            gx::fx::FxArchetypeCache::getInstance()->getEffectArchetype("EffectSystem/particles.json", 1);
        if (archetype != nullptr && !archetype->layers.empty()) {
            // The cast is unchecked; it holds because the effect file's only layer is of the
            // particle type.
            const auto* layer =
                static_cast<const gx::fx::ParticleLayerArchetype*>(archetype->layers[0].get());
            // The cache hands out a const archetype, and the change is made on that shared object
            // itself, so that the effect created next is built from the enlarged one.
            if (layer->particle != nullptr)
                widen(const_cast<gx::fx::ParticleArchetype&>(*layer->particle));
            r->effect.reset(gx::fx::FxEffect::create("EffectSystem/particles.json"));
            // Gives null if the first child is of another type, which the benchmark reports as an
            // error instead of running.
            r->layer =
                dynamic_cast<gx::fx::ParticleLayer*>(r->effect->getRoot()->getChildLayers().at(0).get());
            r->effect->getRoot()->updateFrames(0, -1);
        }
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        // By now the files have been read; nothing may load from this folder later.
        std::filesystem::remove_all(folder);
        return r;
    }();
    return made;
}

void BM_ParticleLayerStepAndQuads(benchmark::State& state) {
    ParticleRig* r = rig();
    if (r->layer == nullptr || r->layer->getRenderer() == nullptr) {
        state.SkipWithError("no particle layer");
        return;
    }
    gx::Renderer* renderer = gx::Director::getInstance()->getRenderer();
    const gx::Mat4 transform = effectTransform();
    // Unchecked as well: it relies on the particle file selecting this kind of renderer.
    auto* panel = static_cast<gx::fx::ParticleRendererPanel*>(r->layer->getRenderer());
    long long quads = 0;
    for (auto _ : state) {
        // The step comes first, so the quads written by the visit show the particles' new state.
        // The layer lives in the rig, so its particles carry on from one run of this function to
        // the next.
        r->layer->advance(kStep, 30.0f);
        r->layer->visit(renderer, transform, gx::Node::FLAGS_TRANSFORM_DIRTY);
        quads += panel->getWrittenQuads();
        benchmark::DoNotOptimize(panel->getVertices());
    }
    // The limit is 2000 * 9 / 10 = 1,800, tested once after the loop; a thinner layer would make
    // the ratio look better than it is.
    if (r->layer->getLiveCount() < kParticles * 9 / 10)
        state.SkipWithError("fewer live particles than the bench means to move");
    // The average number of quads written per pass, shown beside the timing.
    state.counters["quads"] = static_cast<double>(quads) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * r->layer->getLiveCount());
}
BENCHMARK(BM_ParticleLayerStepAndQuads);

// The same particles as flat arrays: the same formulas, no layer, no records, no emitter.
struct Flat {
    // One array per quantity, with index k meaning the same particle in all of them.
    std::vector<float> px, py, pz, vx, vy, vz, dx, dy, dz, speed, age, life, angle, spin, base, size, r, g, b,
        birthX, birthZ;
    // The zero fill matters for py and angle, which the benchmark does not set before its first
    // step.
    explicit Flat(int n) {
        for (auto* v : {&px,   &py,    &pz,   &vx,   &vy,   &vz, &dx, &dy, &dz,     &speed, &age,
                        &life, &angle, &spin, &base, &size, &r,  &g,  &b,  &birthX, &birthZ})
            v->assign(static_cast<std::size_t>(n), 0.0f);
    }
};

void BM_PlainParticleLoop(benchmark::State& state) {
    const int n = kParticles;
    Flat f(n);
    const gx::fx::RandomTable* t0 = gx::fx::getRandomTable(kSeed, 0, n);
    const gx::fx::RandomTable* t1 = gx::fx::getRandomTable(kSeed, 1, n);
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Spreads births over the emitter's square: a table value of 0.25 gives x = 100 - 50 = 50,
        // and the same value in the other table gives z = 50 - 100 = -50.
        f.birthX[k] = 100.0f - t0->values[k] * 200.0f;
        f.birthZ[k] = t1->values[k] * 200.0f - 100.0f;
        f.px[k] = f.birthX[k];
        f.pz[k] = f.birthZ[k];
        gx::Vec3 d(0.5f - t0->values[k], 0.5f - t1->values[k], t1->values[k] - 0.5f);
        d.normalize();
        f.dx[k] = d.x, f.dy[k] = d.y, f.dz[k] = d.z;
        f.speed[k] = 60.0f;
        f.life[k] = kLifeFrames * 0.033333f;
        // Age is a fraction of the life, not a time. Spreading it evenly (particle 500 starts at
        // 0.25) keeps rebirths spread over the passes, about 33 in each, instead of all falling in
        // one.
        f.age[k] = static_cast<float>(i) / static_cast<float>(n);
        // Radians per second: a table value of 0.5 makes exactly one turn in a lifetime.
        f.spin[k] = 6.2831855f * (0.5f + t0->values[k]) / f.life[k];
        f.base[k] = 12.0f;
    }
    // Lengths in seconds, about 0.3334 for growing and 0.6666 for fading. With a life of about 2
    // seconds the two do not overlap, which the size curve below relies on.
    const float grow = 10 * kStep + 0.0001f, fade = 20 * kStep - 0.0001f, strength = 18.0f;
    const gx::Mat4 transform = effectTransform();
    std::vector<gx::fx::EffectVertex> vertices(static_cast<std::size_t>(n) * 4);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<std::size_t>(i);
            // Adds about 0.0333 / 2 = 0.0167 per step, so a life lasts about 60 steps.
            f.age[k] += kStep / f.life[k];
            if (f.age[k] > 1.0f) {
                f.age[k] = 0.0f;
                f.px[k] = f.birthX[k], f.py[k] = 0.0f, f.pz[k] = f.birthZ[k];
            }
            f.angle[k] += f.spin[k] * kStep;
            // The limit is two full turns, so subtracting it leaves the rotation as it was and
            // keeps the angle small. One subtraction is enough because a step adds far less than
            // that.
            if (f.angle[k] > 12.566371f)
                f.angle[k] -= 12.566371f;
            // Red to green over the life.
            const float a = f.age[k];
            f.r[k] = 1.0f - a, f.g[k] = a, f.b[k] = 0.0f;
            const float elapsed = a * f.life[k];
            const float push = strength * 0.5f * elapsed;
            // Velocity is worked out anew from the birth direction on each step, not accumulated.
            // The force enters through the elapsed time: halfway through life, at about 1 second,
            // push is 18 * 0.5 * 1 = 9.
            f.vx[k] = f.dx[k] * f.speed[k];
            f.vy[k] = f.dy[k] * f.speed[k] - push;
            f.vz[k] = f.dz[k] * f.speed[k];
            // Only one of the three parts applies at a time: 1 in the middle, a rise from 0 at the
            // start, a fall to 0 at the end. At 0.167 seconds the factor is about 0.5, at 1 second
            // it is 1, and at 1.667 seconds it is about 0.5 again.
            float s = grow <= elapsed && elapsed <= f.life[k] - fade ? 1.0f : 0.0f;
            if (elapsed < grow)
                s += elapsed / grow;
            if (elapsed > f.life[k] - fade)
                s += (f.life[k] - elapsed) / fade;
            f.size[k] = s * f.base[k];
            // Runs after the rebirth above, so a reborn particle has already moved one step from
            // its birth place when its quad is written.
            f.px[k] += f.vx[k] * kStep, f.py[k] += f.vy[k] * kStep, f.pz[k] += f.vz[k] * kStep;
        }
        gx::fx::EffectVertex* out = vertices.data();
        for (int i = 0; i < n; ++i, out += 4) {
            const auto k = static_cast<std::size_t>(i);
            const gx::Vec4 colour(f.r[k], f.g[k], f.b[k], 1.0f);
            gx::Mat4 local;
            gx::Mat4::createRotation(gx::Vec3(0, 1, 0), -f.angle[k], &local);
            // Elements 12 to 14 hold the translation, so writing them directly places the rotated
            // quad without another matrix product.
            local.m[12] = f.px[k], local.m[13] = f.py[k], local.m[14] = f.pz[k];
            gx::Mat4 m;
            gx::Mat4::multiply(transform, local, &m);
            const float hw = f.size[k] / 2.0f, hh = f.size[k] / 2.0f;
            const float xs[4] = {-hw, hw, -hw, hw}, zs[4] = {hh, hh, -hh, -hh};
            const float* e = m.m;
            for (int c = 0; c < 4; ++c) {
                // The corners have y = 0, so the matrix's second column (e[4] to e[6]) drops out
                // of the sums.
                out[c].position =
                    gx::Vec3(e[0] * xs[c] + e[8] * zs[c] + e[12], e[1] * xs[c] + e[9] * zs[c] + e[13],
                             e[2] * xs[c] + e[10] * zs[c] + e[14]);
                out[c].color = colour;
            }
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PlainParticleLoop);

} // namespace

int main(int argc, char** argv) {
    // As the names are matched as text, they must follow any renaming of the two benchmark
    // functions.
    return bench::runWithRatios(
        argc, argv,
        {{"BM_ParticleLayerStepAndQuads", "BM_PlainParticleLoop",
          "Particle layer step and quads / plain particle loop", "target at most 2x"}});
}
