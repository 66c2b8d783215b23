// The renderer's CPU cost per frame for N sprite quads (no drawing): BM_RendererFileSortBatch
// files N initialised quad commands with addCommand and runs render, which sorts the
// queues and batches the commands into the vertex and index stores (positions transformed
// to world space, indices rebased), flushing the stores at their limit. BM_StraightWrite is the
// floor it is held to: the same vertices copied and the same 16-bit indices written
// straight into one buffer each. BM_StraightTransformedWrite adds the transform.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"

namespace {

// Runs the real render with no GL context current: every GL call is then the dispatch
// library's no-op, so what render costs is its filing, sorting and batching.
class CpuRenderer : public gx::Renderer {
public:
    CpuRenderer() { _glViewAssigned = true; }
    std::int64_t batches() const { return getDrawnBatches(); }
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
    for (auto _ : state) {
        renderer.clearDrawStats();
        for (gx::QuadCommand& command : sprites.commands)
            renderer.addCommand(&command);
        renderer.render();
        benchmark::ClobberMemory();
    }
    state.counters["batches"] = static_cast<double>(renderer.batches());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RendererFileSortBatch)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// The quad pattern over the quad's first vertex; 16-bit indices wrap every 16384 quads,
// where the renderer's store flushes too.
void writeQuadIndices(unsigned short* indices, unsigned base) {
    const auto b = static_cast<unsigned short>(base);
    indices[0] = b;
    indices[1] = static_cast<unsigned short>(b + 1);
    indices[2] = static_cast<unsigned short>(b + 2);
    indices[3] = static_cast<unsigned short>(b + 3);
    indices[4] = static_cast<unsigned short>(b + 2);
    indices[5] = static_cast<unsigned short>(b + 1);
}

// The straight write the renderer is measured against: one loop over the sprites that
// copies each sprite's four vertices into one vertex buffer and writes its six indices
// (the quad pattern over the sprite's first vertex, 16-bit like the renderer's) into one
// index buffer. No transform, no per-sprite state.
void straightWrite(const Sprites& sprites, gx::V3F_C4B_T2F* vertices, unsigned short* indices) {
    unsigned base = 0;
    for (const gx::V3F_C4B_T2F_Quad& q : sprites.quads) {
        std::memcpy(static_cast<void*>(vertices), &q, sizeof(q));
        vertices += 4;
        writeQuadIndices(indices, base);
        indices += 6;
        base += 4;
    }
}

void BM_StraightWrite(benchmark::State& state) {
    Sprites sprites(static_cast<int>(state.range(0)));
    std::vector<gx::V3F_C4B_T2F> vertices(sprites.quads.size() * 4);
    std::vector<unsigned short> indices(sprites.quads.size() * 6);
    for (auto _ : state) {
        straightWrite(sprites, vertices.data(), indices.data());
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StraightWrite)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// The straight write with each sprite's transform applied to the positions, which the
// renderer must do to batch sprites of many transforms: for reference, not the target.
void BM_StraightTransformedWrite(benchmark::State& state) {
    Sprites sprites(static_cast<int>(state.range(0)));
    std::vector<gx::V3F_C4B_T2F> vertices(sprites.quads.size() * 4);
    std::vector<unsigned short> indices(sprites.quads.size() * 6);
    for (auto _ : state) {
        gx::V3F_C4B_T2F* out = vertices.data();
        unsigned short* index = indices.data();
        unsigned base = 0;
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
            writeQuadIndices(index, base);
            index += 6;
            base += 4;
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StraightTransformedWrite)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
