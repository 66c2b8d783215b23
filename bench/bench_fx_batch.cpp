// One effect of 500 planes under one batch key and one material, visited and submitted each
// frame on the CPU (every plane's corners transformed anew, its quad appended to the shared
// buffer, the buffer uploaded and its one command queued; the renderer's queue is then
// dropped, not drawn), beside a plain loop that multiplies the same 500 layer matrices into
// the effect's, transforms the same corners and writes the same 44-byte vertices into one
// array. Prints the ratio of the two (target at most 2x).
#include <benchmark/benchmark.h>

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
#include "game/fx/BatchRenderer.h"
#include "game/fx/EffectConstants.h"
#include "game/fx/FxEffect.h"
#include "io/FileUtils.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "renderer/Renderer.h"

namespace {

// Measures what the engine adds to the bare arithmetic of placing and writing textured quads. A
// scratch folder is filled with a generated effect, which is loaded once and kept for the whole
// run; the engine benchmark then only visits it, clearing the render queue after each pass. The
// plain benchmark rebuilds the same layout from the shared position function and sizes, so a
// change to either must keep both sides equal. The main function pairs the two by name for the
// ratio.
constexpr int kPlanes = 500;
constexpr float kWidth = 40.0f;
constexpr float kLength = 24.0f;

// Where plane i sits in the effect, as the effect file says.
gx::Vec3 planePosition(int i) {
    // A grid of 25 columns and 20 rows: plane 0 is at (-360, -200) and plane 499 at (24 * 30 -
    // 360, 19 * 20 - 200) = (360, 180).
    return gx::Vec3(static_cast<float>(i % 25) * 30.0f - 360.0f, static_cast<float>(i / 25) * 20.0f - 200.0f,
                    0.0f);
}

// Builds the effect's JSON by joining raw string pieces around the changing values. Each plane is
// a layer of its own with a distinct uid, from p1000 to p1499. The words "geometry" and "alpha0"
// must be spelt as in the constants file that rig() writes.
std::string effectText() {
    std::string text = R"({"maxKeyFrame": 100, "layers": [)";
    for (int i = 0; i < kPlanes; ++i) {
        const gx::Vec3 at = planePosition(i);
        text += std::string(i ? ", " : "") + R"({"parentLayer": {"type": "geometry", "uid": "p)" +
                std::to_string(1000 + i) + R"(", "hangObjId": "", "frameBlock": {"keyFrames": [{"index": 0,
            "attributes": 1}]}, "baseLayerAttributes": [{"name": "X", "value": )" +
                std::to_string(at.x) + R"(}, {"name": "Y", "value": )" + std::to_string(at.y) +
                R"(}], "blendType": "alpha0", "isDepthWrite": false, "materialIsDblFace": true,
            "materialAlpha": 1, "materialBright": 1, "vboType": 1, "layerSpecialAttribute": {
            "geometryType": "Plane", "width": )" +
                std::to_string(kWidth) + R"(, "length": )" + std::to_string(kLength) +
                R"(, "isTowardsCamera": false, "isRotationAxis": false, "axisX": 0, "axisY": 1,
            "axisZ": 0}}, "childLayers": []})";
    }
    return text + "]}";
}

struct EffectRig {
    std::unique_ptr<host::Surface> surface;
    std::filesystem::path folder;
    gx::RefPtr<gx::fx::FxEffect> effect;
};

EffectRig* rig() {
    // The static runs the setup on the first call only, so repeated runs of the benchmark reuse
    // one effect. The rig is never deleted. Without a surface it is returned with a null effect,
    // which the benchmark tests for.
    static EffectRig* made = [] {
        auto* r = new EffectRig();
        r->surface = bench::openHeadlessSurface("bench_fx_batch", 960, 640);
        if (!r->surface)
            return r;
        r->folder = bench::makeScratchFolder("bench_fx_batch");
        std::filesystem::create_directories(r->folder / "EffectSystem/Common");
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // the effect is loaded.
        std::ofstream(r->folder / "EffectSystem/Common/EffectVunConst.json")
            << R"({"ELayerTypeGeometry": "geometry", "ELayerTypeHang": "hang", "BLEND_ALPHA0": "alpha0"})";
        std::ofstream(r->folder / "EffectSystem/planes.json") << effectText();
        gx::FileUtils::getInstance()->setSearchPaths({r->folder.string() + "/"});
        bench::useHeadlessView(960, 640);
        r->effect.reset(gx::fx::FxEffect::create("EffectSystem/planes.json"));
        r->effect->setPosition(gx::Vec2(480, 320));
        r->effect->play();
        r->effect->update(0.0f);
        // The effect lives on through the rig's RefPtr once the pool lets go of what the setup
        // left in it.
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        std::filesystem::remove_all(r->folder);
        return r;
    }();
    return made;
}

void BM_EffectBatchVisitAndSubmit(benchmark::State& state) {
    EffectRig* r = rig();
    if (!r->effect || !r->effect->getRoot()) {
        state.SkipWithError("no effect");
        return;
    }
    gx::Renderer* renderer = gx::Director::getInstance()->getRenderer();
    auto* buffer = r->effect->getBatchRenderer()->getBuffer<gx::fx::BatchBufferPosTexColor>(1);
    for (auto _ : state) {
        // The dirty flag marks the parent transform as changed on every pass, so the planes have
        // matrices to work out each time.
        r->effect->visit(renderer, gx::Mat4::IDENTITY, gx::Node::FLAGS_TRANSFORM_DIRTY);
        benchmark::DoNotOptimize(renderer->getRenderQueue(0).size());
        // Without this, the commands of every iteration would pile up in the queue.
        renderer->clean();
    }
    // A different count means the planes were not all gathered in this buffer, and the ratio would
    // then compare unlike work.
    if (buffer->getReservedQuads() != kPlanes)
        state.SkipWithError("the planes do not share one buffer");
    state.SetItemsProcessed(state.iterations() * kPlanes);
}
BENCHMARK(BM_EffectBatchVisitAndSubmit);

void BM_PlainQuadLoop(benchmark::State& state) {
    // The effect's transform: placed, then tilted as every effect node is.
    gx::Mat4 effect;
    // The same position that rig() gives the effect.
    gx::Mat4::createTranslation(480, 320, 0, &effect);
    gx::Mat4 tilt;
    gx::Mat4::createRotation(gx::Quaternion(gx::Vec3(1, 0, 0), 0.611f), &tilt);
    effect.multiply(tilt);
    // The layer matrices stay fixed, so they are built outside the timing; multiplying them by the
    // effect's is part of the measured work.
    std::vector<gx::Mat4> layers(kPlanes);
    for (int i = 0; i < kPlanes; ++i) {
        const gx::Vec3 at = planePosition(i);
        gx::Mat4::createTranslation(at.x, at.y, at.z, &layers[static_cast<std::size_t>(i)]);
    }
    std::vector<gx::fx::EffectVertex> vertices(static_cast<std::size_t>(kPlanes) * 4);
    // Half sizes around the centre, flat in the xz plane: corner 0 is (-20, 0, 12) and corner 3 is
    // (20, 0, -12). The texture coordinates below are matched by the same index.
    const float xs[4] = {-kWidth / 2, kWidth / 2, -kWidth / 2, kWidth / 2};
    const float zs[4] = {kLength / 2, kLength / 2, -kLength / 2, -kLength / 2};
    const gx::Vec2 uv[4] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
    for (auto _ : state) {
        gx::fx::EffectVertex* out = vertices.data();
        for (int i = 0; i < kPlanes; ++i) {
            gx::Mat4 world;
            gx::Mat4::multiply(effect, layers[static_cast<std::size_t>(i)], &world);
            for (int corner = 0; corner < 4; ++corner, ++out) {
                world.transformPoint(gx::Vec3(xs[corner], 0.0f, zs[corner]), &out->position);
                out->color = gx::Vec4(1, 1, 1, 1);
                out->texCoord = uv[corner];
                out->maskTexCoord = uv[corner];
            }
        }
        benchmark::DoNotOptimize(vertices.data());
        // Makes the compiler treat the vertices as read, so the writes of each pass must really
        // happen.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPlanes);
}
BENCHMARK(BM_PlainQuadLoop);

} // namespace

int main(int argc, char** argv) {
    // The first two strings are the names BENCHMARK registers, taken from the functions, so
    // renaming a function means changing its string here too.
    return bench::runWithRatios(argc, argv,
                                {{"BM_EffectBatchVisitAndSubmit", "BM_PlainQuadLoop",
                                  "Effect batch visit and submit / plain quad loop", "target at most 2x"}});
}
