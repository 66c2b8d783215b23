// The renderer's CPU cost per frame for N sprite quads: filing the commands, sorting the
// queues and batching them into the vertex and index stores (no GL), beside writing the
// same vertices straight into one buffer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"

namespace {

// Runs render's filing, sort and batching steps without a GL context.
class CpuRenderer : public gx::Renderer {
public:
    // The queued triangle path of render for queue 0's z-0 group, minus the upload and
    // draw calls; returns the number of batches.
    std::size_t batchFrame() {
        for (gx::RenderQueue& queue : _renderGroups)
            queue.sort();
        std::size_t batches = 0;
        for (gx::RenderCommand* command : _renderGroups[0].getSubQueue(gx::RenderQueue::GLOBALZ_ZERO)) {
            auto* triangles = static_cast<gx::TrianglesCommand*>(command);
            if (!hasRoomFor(triangles->getVertexCount(), triangles->getIndexCount())) {
                batches += _batchCount;
                resetTriangleStore();
            }
            queueTriangles(triangles);
        }
        batches += _batchCount;
        clean();
        return batches;
    }
};

struct Sprites {
    explicit Sprites(int count)
        : quads(static_cast<std::size_t>(count)), commands(static_cast<std::size_t>(count)) {
        for (int i = 0; i < count; ++i) {
            gx::V3F_C4B_T2F_Quad& q = quads[static_cast<std::size_t>(i)];
            const float x = static_cast<float>(i % 100) * 9.0f;
            const float y = static_cast<float>(i / 100 % 64) * 10.0f;
            q.tl = {gx::Vec3(x, y + 8, 0), gx::Color4B(255, 255, 255, 255), gx::Tex2F(0, 0)};
            q.bl = {gx::Vec3(x, y, 0), gx::Color4B(255, 255, 255, 255), gx::Tex2F(0, 1)};
            q.tr = {gx::Vec3(x + 8, y + 8, 0), gx::Color4B(255, 255, 255, 255), gx::Tex2F(1, 0)};
            q.br = {gx::Vec3(x + 8, y, 0), gx::Color4B(255, 255, 255, 255), gx::Tex2F(1, 1)};
            gx::Mat4 transform;
            gx::Mat4::createTranslation(1.0f, 2.0f, 0.0f, &transform);
            // A few textures, in runs, as sprite sheets give them.
            commands[static_cast<std::size_t>(i)].init(0.0f, 1u + static_cast<unsigned>(i / 1000 % 4),
                                                       nullptr, gx::BlendFunc::ALPHA_PREMULTIPLIED, &q, 1,
                                                       transform, 0);
        }
    }
    std::vector<gx::V3F_C4B_T2F_Quad> quads;
    std::vector<gx::QuadCommand> commands;
};

void BM_RendererFileSortBatch(benchmark::State& state) {
    Sprites sprites(static_cast<int>(state.range(0)));
    CpuRenderer renderer;
    std::size_t batches = 0;
    for (auto _ : state) {
        for (gx::QuadCommand& command : sprites.commands)
            renderer.addCommand(&command);
        batches = renderer.batchFrame();
        benchmark::ClobberMemory();
    }
    state.counters["batches"] = static_cast<double>(batches);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RendererFileSortBatch)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// The floor: each sprite's four vertices copied into one buffer, nothing else.
void BM_StraightVertexWrite(benchmark::State& state) {
    Sprites sprites(static_cast<int>(state.range(0)));
    std::vector<gx::V3F_C4B_T2F> buffer(sprites.quads.size() * 4);
    for (auto _ : state) {
        gx::V3F_C4B_T2F* out = buffer.data();
        for (const gx::V3F_C4B_T2F_Quad& q : sprites.quads) {
            std::memcpy(static_cast<void*>(out), &q, sizeof(q));
            out += 4;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StraightVertexWrite)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// The same copy with each sprite's transform applied to the positions: the least any
// batching into world space does.
void BM_StraightTransformedWrite(benchmark::State& state) {
    Sprites sprites(static_cast<int>(state.range(0)));
    std::vector<gx::V3F_C4B_T2F> buffer(sprites.quads.size() * 4);
    for (auto _ : state) {
        gx::V3F_C4B_T2F* out = buffer.data();
        for (std::size_t s = 0; s < sprites.quads.size(); ++s) {
            const float* m = sprites.commands[s].getModelView().m;
            const gx::V3F_C4B_T2F* in = &sprites.quads[s].tl;
            for (int v = 0; v < 4; ++v, ++out) {
                const gx::Vec3& p = in[v].vertices;
                out->vertices = gx::Vec3(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                                         m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                                         m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
                out->colors = in[v].colors;
                out->texCoords = in[v].texCoords;
            }
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StraightTransformedWrite)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
