// One scheduler pass and one custom-event dispatch against plain loops over the same
// number of std::function calls.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "RatioReporter.h"

#include "base/AutoreleasePool.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerCustom.h"
#include "scheduler/Scheduler.h"

namespace {

// Each engine benchmark is paired with a floor that makes as many calls to an equivalent counting
// lambda, so the gap between them is the engine's own overhead. Both halves of a pair take their
// counts from these constants, and main joins the halves by benchmark name to report the ratios.
constexpr int kUpdates = 10000;
constexpr int kTimers = 10000;
constexpr int kListeners = 1000;

// 10,000 per-frame updates and 10,000 timers (every frame), one update pass each iteration.
void BM_SchedulerUpdatePass(benchmark::State& state) {
    auto* scheduler = new gx::Scheduler();
    // Only the addresses matter: each callback gets its own byte as a distinct target. The vectors
    // are never resized, so the pointers stay valid for the whole run.
    std::vector<char> updateTargets(kUpdates);
    std::vector<char> timerTargets(kTimers);
    long counter = 0;
    // The third argument cycles through -1, 0 and 1 as i goes 0, 1, 2.
    for (int i = 0; i < kUpdates; ++i)
        scheduler->schedulePerFrame([&counter](float) { ++counter; }, &updateTargets[i], i % 3 - 1, false);
    // The timers all share the key "t" and differ only by target.
    for (int i = 0; i < kTimers; ++i)
        scheduler->schedule([&counter](float) { ++counter; }, &timerTargets[i], 0.0f, false, "t");
    // Done before the timed loop, so no measured pass includes the timers' first update.
    scheduler->update(0.016f); // starts the timers
    for (auto _ : state) {
        scheduler->update(0.016f);
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * (kUpdates + kTimers));
    scheduler->release();
}
BENCHMARK(BM_SchedulerUpdatePass);

void BM_PlainLoopUpdatePass(benchmark::State& state) {
    long counter = 0;
    std::vector<std::function<void(float)>> functions;
    for (int i = 0; i < kUpdates + kTimers; ++i)
        functions.emplace_back([&counter](float) { ++counter; });
    for (auto _ : state) {
        for (auto& f : functions)
            f(0.016f);
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * (kUpdates + kTimers));
}
BENCHMARK(BM_PlainLoopUpdatePass);

// One custom event to 1,000 fixed-priority listeners.
void BM_CustomEventDispatch(benchmark::State& state) {
    auto* dispatcher = new gx::EventDispatcher();
    dispatcher->setEnabled(true);
    long counter = 0;
    for (int i = 0; i < kListeners; ++i) {
        auto* listener =
            gx::EventListenerCustom::create("bench", [&counter](gx::EventCustom*) { ++counter; });
        // Priorities cycle from 1 to 7: i = 6 gives 7 and i = 7 gives 1 again, so 142 or 143
        // listeners share each.
        dispatcher->addEventListenerWithFixedPriority(listener, 1 + i % 7);
    }
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    for (auto _ : state) {
        dispatcher->dispatchCustomEvent("bench");
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * kListeners);
    dispatcher->release();
}
BENCHMARK(BM_CustomEventDispatch);

void BM_PlainLoopDispatch(benchmark::State& state) {
    long counter = 0;
    std::vector<std::function<void(gx::EventCustom*)>> functions;
    for (int i = 0; i < kListeners; ++i)
        functions.emplace_back([&counter](gx::EventCustom*) { ++counter; });
    // Built once outside the timed loop, while the engine side passes a name on every dispatch.
    gx::EventCustom event("bench");
    for (auto _ : state) {
        for (auto& f : functions)
            f(&event);
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * kListeners);
}
BENCHMARK(BM_PlainLoopDispatch);

} // namespace

int main(int argc, char** argv) {
    // The names must match the registered functions exactly; the compiler can't check these
    // strings after a rename.
    return bench::runWithRatios(
        argc, argv,
        {{"BM_SchedulerUpdatePass", "BM_PlainLoopUpdatePass", "scheduler update pass / plain loop",
          "target at most 4x; see doc/benchmarks.md"},
         {"BM_CustomEventDispatch", "BM_PlainLoopDispatch", "custom event dispatch / plain loop",
          "no target"}});
}
