// One action-manager update over 10,000 running MoveBy actions, one per node, against a
// plain loop that moves the same nodes by the same rule.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "2d/Node.h"
#include "actions/ActionManager.h"
#include "actions/ActionMove.h"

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

} // namespace

BENCHMARK_MAIN();
