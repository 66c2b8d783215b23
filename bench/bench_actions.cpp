// One action-manager update over 10,000 running MoveBy actions, one per node, against a
// plain loop that moves the same nodes by the same rule; and one Waves3D update of a 64 x 64
// grid against a plain loop that writes the same points, with the ratio of each pair printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "2d/Grid3D.h"
#include "2d/Node.h"
#include "2d/NodeGrid.h"
#include "actions/ActionGrid3D.h"
#include "actions/ActionManager.h"
#include "actions/ActionMove.h"
#include "renderer/Texture2D.h"

namespace {

constexpr int kNodes = 10000;
constexpr float kDt = 0.016f;

std::vector<gx::Node*> makeNodes() {
    std::vector<gx::Node*> nodes;
    for (int i = 0; i < kNodes; ++i)
        nodes.push_back(new gx::Node());
    return nodes;
}

void releaseNodes(std::vector<gx::Node*>& nodes) {
    for (gx::Node* node : nodes)
        node->release();
}

void BM_ActionManagerUpdate(benchmark::State& state) {
    auto* manager = new gx::ActionManager();
    std::vector<gx::Node*> nodes = makeNodes();
    for (int i = 0; i < kNodes; ++i) {
        auto* move = gx::MoveBy::create(1.0e9f, gx::Vec2(static_cast<float>(i % 7), 1.0f));
        manager->addAction(move, nodes[i], false);
    }
    manager->update(kDt); // the first steps only show the start
    for (auto _ : state)
        manager->update(kDt);
    benchmark::DoNotOptimize(nodes[kNodes - 1]->getPosition());
    state.SetItemsProcessed(state.iterations() * kNodes);
    manager->removeAllActions();
    manager->release();
    releaseNodes(nodes);
}
BENCHMARK(BM_ActionManagerUpdate);

// The same movement, kept in a plain array beside the nodes.
void BM_PlainLoopMove(benchmark::State& state) {
    struct Move {
        gx::Node* node;
        gx::Vec2 delta, start, previous;
        float elapsed, duration;
    };
    std::vector<gx::Node*> nodes = makeNodes();
    std::vector<Move> moves;
    for (int i = 0; i < kNodes; ++i)
        moves.push_back(
            {nodes[i], gx::Vec2(static_cast<float>(i % 7), 1.0f), gx::Vec2(), gx::Vec2(), 0.0f, 1.0e9f});
    for (auto _ : state) {
        for (Move& m : moves) {
            m.elapsed += kDt;
            const float t = std::fmax(0.0f, std::fmin(1.0f, m.elapsed / m.duration));
            m.start += m.node->getPosition() - m.previous;
            m.previous = m.start + m.delta * t;
            m.node->setPosition(m.previous);
        }
    }
    benchmark::DoNotOptimize(nodes[kNodes - 1]->getPosition());
    state.SetItemsProcessed(state.iterations() * kNodes);
    releaseNodes(nodes);
}
BENCHMARK(BM_PlainLoopMove);

constexpr int kGridSide = 64;
constexpr unsigned kWaves = 4;
constexpr float kAmplitude = 12.0f;

// A node grid holding a 64 x 64 grid over a 960 x 640 window and a Waves3D on it. The grid is
// made without a GL context (its picture is never drawn) and kept for reuse, so the effect's
// start takes it.
struct WavingGrid {
    WavingGrid() {
        texture = new gx::Texture2D();
        node = new gx::NodeGrid();
        gx::Grid3D* grid =
            gx::Grid3D::create(gx::Size(kGridSide, kGridSide), texture, false, gx::Rect(0, 0, 960, 640));
        grid->setActive(true);
        grid->setReuseGrid(1);
        node->setGrid(grid);
        waves = gx::Waves3D::create(1.0f, gx::Size(kGridSide, kGridSide), kWaves, kAmplitude);
        waves->retain();
        waves->startWithTarget(node);
    }
    ~WavingGrid() {
        waves->release();
        node->release();
        texture->release();
    }
    gx::Texture2D* texture;
    gx::NodeGrid* node;
    gx::Waves3D* waves;
};

void BM_Waves3DUpdate(benchmark::State& state) {
    WavingGrid waving;
    float t = 0.0f;
    for (auto _ : state) {
        waving.waves->update(t);
        t = t < 1.0f ? t + 0.001f : 0.0f;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (kGridSide + 1) * (kGridSide + 1));
}
BENCHMARK(BM_Waves3DUpdate);

// The same points written straight: base points in one array, current ones in another.
void BM_PlainLoopWaves(benchmark::State& state) {
    const int side = kGridSide + 1;
    std::vector<float> base(static_cast<std::size_t>(side * side * 3));
    std::vector<float> current(base.size());
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            float* p = &base[static_cast<std::size_t>((i * side + j) * 3)];
            p[0] = static_cast<float>(i) * 15.0f;
            p[1] = static_cast<float>(j) * 10.0f;
        }
    }
    float t = 0.0f;
    for (auto _ : state) {
        const float phase = 3.1415927f * t * static_cast<float>(kWaves) * 2.0f;
        for (std::size_t k = 0; k < base.size(); k += 3) {
            current[k] = base[k];
            current[k + 1] = base[k + 1];
            current[k + 2] =
                base[k + 2] + std::sin(phase + (base[k + 1] + base[k]) * 0.01f) * kAmplitude * 1.0f;
        }
        t = t < 1.0f ? t + 0.001f : 0.0f;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_PlainLoopWaves);

} // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv,
        {{"BM_ActionManagerUpdate", "BM_PlainLoopMove", "action manager update / plain loop", "no target"},
         {"BM_Waves3DUpdate", "BM_PlainLoopWaves", "Waves3D update / plain loop", "held to at most 2x"}});
}
