// What the holds that keep engine objects alive cost, each beside what it is weighed against:
// an addChild whose child has a 10,000-node subtree beside one of 10 nodes, and its loop check
// alone (neither should walk the subtree); the visit of a node with 256 children, whose copy of
// the list once went on the heap above 32, and an enter and exit of those children, whose pass
// once retained and released each child in its copy, each beside a plain loop over the same
// children; and a repeat restarting its inner action every step beside a plain loop doing the
// same arithmetic; and a chain of callbacks' targets built from its end, the worst order for the
// loop check, beside the same chain built from its head.
#include <benchmark/benchmark.h>

#include <vector>

#include "RatioReporter.h"
#include "2d/Node.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "actions/Repeat.h"
#include "base/AutoreleasePool.h"
#include "base/Ref.h"
#include "base/SizeCaps.h"
#include "math/Mat4.h"

namespace {

// A subtree of `count` nodes, ten children to a node, breadth first.
gx::Node* makeSubtree(int count) {
    std::vector<gx::Node*> nodes;
    nodes.push_back(new gx::Node());
    for (int i = 1; i < count; ++i) {
        auto* node = new gx::Node();
        nodes[static_cast<std::size_t>((i - 1) / 10)]->addChild(node);
        node->release();
        nodes.push_back(node);
    }
    return nodes.front();
}

// A parent three nodes deep takes the subtree as a child and lets it go again.
void BM_AddChild(benchmark::State& state) {
    gx::Node* top = makeSubtree(3);
    gx::Node* parent = top->getChildren().at(0);
    gx::Node* child = makeSubtree(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        parent->addChild(child);
        parent->removeChild(child, false);
    }
    child->release();
    top->release();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_AddChild)->Arg(10)->Arg(10000);

// The loop check of that add alone: the tree's depth check, which walks the subtree for its
// levels, is not in it.
void BM_LoopCheck(benchmark::State& state) {
    gx::Node* top = makeSubtree(3);
    gx::Node* parent = top->getChildren().at(0);
    gx::Node* child = makeSubtree(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(gx::childWouldCloseLoop(parent, child));
    child->release();
    top->release();
}
BENCHMARK(BM_LoopCheck)->Arg(10)->Arg(10000);

constexpr int kWide = 256;

// A node with 256 children, none drawing anything.
struct WideNode {
    WideNode() : node(new gx::Node()) {
        for (int i = 0; i < kWide; ++i) {
            auto* child = new gx::Node();
            child->setPosition(static_cast<float>(i), 1.0f);
            node->addChild(child);
            child->release();
        }
    }
    ~WideNode() {
        node->release();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    }
    gx::Node* node;
};

// The visit's own walk over the children.
void BM_VisitWideNode(benchmark::State& state) {
    WideNode wide;
    for (auto _ : state)
        wide.node->visit(nullptr, gx::Mat4::IDENTITY, 0);
    state.SetItemsProcessed(state.iterations() * wide.node->getChildrenCount());
}
BENCHMARK(BM_VisitWideNode);

// The same children's model-view transforms, in a plain loop.
void BM_PlainLoopTransforms(benchmark::State& state) {
    WideNode wide;
    std::vector<gx::Mat4> transforms(static_cast<std::size_t>(wide.node->getChildrenCount()));
    const gx::Vector<gx::Node*>& children = wide.node->getChildren();
    for (auto _ : state) {
        for (std::size_t i = 0; i < transforms.size(); ++i)
            gx::Mat4::multiply(gx::Mat4::IDENTITY,
                               children.at(static_cast<ssize_t>(i))->getNodeToParentTransform(),
                               &transforms[i]);
        benchmark::DoNotOptimize(transforms.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(transforms.size()));
}
BENCHMARK(BM_PlainLoopTransforms);

// An enter and an exit of a node with 256 children: two passes over the list.
void BM_EnterExitPasses(benchmark::State& state) {
    WideNode wide;
    for (auto _ : state) {
        wide.node->onEnter();
        wide.node->onExit();
    }
    state.SetItemsProcessed(state.iterations() * wide.node->getChildrenCount());
}
BENCHMARK(BM_EnterExitPasses);

// The same children told of it in a plain loop, twice.
void BM_PlainLoopVisibility(benchmark::State& state) {
    WideNode wide;
    const gx::Vector<gx::Node*>& children = wide.node->getChildren();
    for (auto _ : state) {
        for (gx::Node* child : children)
            child->setVisible(true);
        for (gx::Node* child : children)
            child->setVisible(false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * children.size());
}
BENCHMARK(BM_PlainLoopVisibility);

// A repeat of an instant-long inner action restarts it at every step.
void BM_RepeatRestarts(benchmark::State& state) {
    gx::Node* node = makeSubtree(1);
    auto* repeat = gx::RepeatForever::create(gx::DelayTime::create(1.0e-6f));
    repeat->retain();
    repeat->startWithTarget(node);
    for (auto _ : state)
        repeat->step(1.0e-3f);
    repeat->release();
    node->release();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_RepeatRestarts);

// The same timing in a plain loop: an elapsed time that wraps at the inner action's length.
void BM_PlainLoopRestarts(benchmark::State& state) {
    float elapsed = 0.0f;
    const float duration = 1.0e-6f;
    for (auto _ : state) {
        elapsed += 1.0e-3f;
        while (elapsed >= duration)
            elapsed -= duration * static_cast<float>(static_cast<int>(elapsed / duration));
        benchmark::DoNotOptimize(elapsed);
    }
}
BENCHMARK(BM_PlainLoopRestarts);

// A chain of SizeCaps::kHoldDepth callbacks, each the target of the next (CallFunc's
// setTargetCallback), the longest the loop check takes. Built from its end, each new link takes
// the chain so far, and its check walks the whole chain: the square of the length, bounded by
// the cap (a chain of 10,000 links took 67 s when nothing bounded it). Built from its head, each
// new link is taken fresh.
void BM_TargetChain(benchmark::State& state) {
    const bool fromTheEnd = state.range(0) != 0;
    const int links = static_cast<int>(gx::SizeCaps::kHoldDepth) - 1;
    for (auto _ : state) {
        gx::CallFunc* top = gx::CallFunc::create(nullptr);
        top->retain();
        gx::CallFunc* tail = top;
        for (int i = 0; i < links; ++i) {
            gx::CallFunc* link = gx::CallFunc::create(nullptr);
            if (fromTheEnd) {
                if (!link->setTargetCallback(top))
                    state.SkipWithError("a link was refused");
                link->retain();
                top->release();
                top = link;
            } else {
                if (!tail->setTargetCallback(link))
                    state.SkipWithError("a link was refused");
                tail = link;
            }
        }
        top->release();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.SetItemsProcessed(state.iterations() * links);
}
BENCHMARK(BM_TargetChain)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(argc, argv,
                                {{"BM_AddChild/10000", "BM_AddChild/10",
                                  "addChild of a 10,000-node subtree / of a 10-node one", "at most 1.5x"},
                                 {"BM_LoopCheck/10000", "BM_LoopCheck/10",
                                  "its loop check, 10,000-node subtree / 10-node one", "at most 1.5x"},
                                 {"BM_VisitWideNode", "BM_PlainLoopTransforms",
                                  "visit of 256 children / their transforms in a plain loop", "no target"},
                                 {"BM_EnterExitPasses", "BM_PlainLoopVisibility",
                                  "enter and exit of 256 children / a plain loop over them", "no target"},
                                 {"BM_RepeatRestarts", "BM_PlainLoopRestarts",
                                  "a repeat restarting its inner action / a plain loop", "no target"},
                                 {"BM_TargetChain/1", "BM_TargetChain/0",
                                  "a chain of 1,999 callback targets built from its end / from its head",
                                  "no target (the square of a length the cap bounds)"}});
}
