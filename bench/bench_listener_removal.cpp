// Removing 100,000 custom listeners of one name one by one, in a shuffled order, beside the
// same removals from ten dispatchers of 10,000 listeners each: removal that grows with the
// list shows as a ratio near 10, a near-linear one near 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "RatioReporter.h"

#include "base/AutoreleasePool.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerCustom.h"

namespace {

constexpr int kListeners = 100000;

// `dispatchers` dispatchers of `perDispatcher` listeners each, and every listener with its
// dispatcher in a shuffled order.
struct Filed {
    std::vector<gx::EventDispatcher*> dispatchers;
    std::vector<std::pair<gx::EventDispatcher*, gx::EventListenerCustom*>> removals;
};

Filed fileListeners(int dispatchers, int perDispatcher) {
    Filed filed;
    for (int d = 0; d < dispatchers; ++d) {
        auto* dispatcher = new gx::EventDispatcher();
        dispatcher->setEnabled(true);
        filed.dispatchers.push_back(dispatcher);
        for (int i = 0; i < perDispatcher; ++i) {
            auto* listener = gx::EventListenerCustom::create("bench", [](gx::EventCustom*) {});
            dispatcher->addEventListenerWithFixedPriority(listener, 1);
            filed.removals.emplace_back(dispatcher, listener);
        }
        // Sorted once, as the first dispatch after the adds does.
        dispatcher->dispatchCustomEvent("bench");
    }
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    std::shuffle(filed.removals.begin(), filed.removals.end(), std::mt19937(20261217));
    return filed;
}

void removeAll(benchmark::State& state, int dispatchers) {
    for (auto _ : state) {
        state.PauseTiming();
        Filed filed = fileListeners(dispatchers, kListeners / dispatchers);
        state.ResumeTiming();
        for (const auto& removal : filed.removals)
            removal.first->removeEventListener(removal.second);
        state.PauseTiming();
        for (gx::EventDispatcher* dispatcher : filed.dispatchers) {
            if (dispatcher->getListenerCount() != 0)
                state.SkipWithError("a listener was left");
            dispatcher->release();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kListeners);
}

void BM_RemoveListenersOfOneName(benchmark::State& state) {
    removeAll(state, 1);
}
BENCHMARK(BM_RemoveListenersOfOneName)->Unit(benchmark::kMillisecond);

void BM_RemoveListenersTenLists(benchmark::State& state) {
    removeAll(state, 10);
}
BENCHMARK(BM_RemoveListenersTenLists)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv,
        {{"BM_RemoveListenersOfOneName", "BM_RemoveListenersTenLists",
          "removing 100,000 listeners of one name / ten lists of 10,000", "target at most 1.5x"}});
}
