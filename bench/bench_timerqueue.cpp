// Schedules and fires 1,000,000 timers through the RMI timer queue, beside a plain
// std::priority_queue doing the same events (time order, then scheduling order).
#include "nxf/timerqueue/CTimerQueueFastImpl.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <queue>
#include <random>
#include <vector>

namespace {

constexpr int kTimers = 1000000;
constexpr int kHandlers = 64;
constexpr int kPolls = 100;
constexpr int64_t kStart = 1000000;

class CountingHandler : public nxf::IEventHandler {
public:
    int handleTimeout(const nxf::CDateTime&, int64_t id) override {
        calls += 1;
        sum += id;
        return 0;
    }
    int64_t calls = 0;
    int64_t sum = 0;
};

// Delays spread over `spread` ms, so a small spread means many timers share a time.
std::vector<int64_t> delays(int64_t spread) {
    // The fixed seed gives both benchmarks the same delays for the same spread.
    std::mt19937_64 random(42);
    // Both bounds are included, so the longest delay is spread - 1.
    std::uniform_int_distribution<int64_t> pick(0, spread - 1);
    std::vector<int64_t> out(kTimers);
    for (int64_t& d : out)
        d = pick(random);
    return out;
}

void BM_TimerQueue(benchmark::State& state) {
    const int64_t spread = state.range(0);
    const std::vector<int64_t> delay = delays(spread);
    std::vector<nxf::CHandle<nxf::IEventHandler>> handlers;
    // Plain pointers for reading the totals; the handles above keep the handlers alive until the
    // function ends.
    std::vector<CountingHandler*> counters;
    for (int i = 0; i < kHandlers; ++i) {
        counters.push_back(new CountingHandler);
        handlers.emplace_back(counters.back());
    }
    // The queue's clock function reads this variable by reference, so it is declared before the
    // queue and outlives it.
    int64_t clock = kStart;
    nxf::CTimerQueueFastImpl queue([&clock] { return nxf::CDateTime(clock, 0); });
    for (auto _ : state) {
        // Turns the clock back for the next pass. The previous pass ended at kStart + spread + 1,
        // later than the latest due time, kStart + spread - 1.
        clock = kStart;
        for (int i = 0; i < kTimers; ++i)
            queue.schedule(handlers[i % kHandlers], i, nxf::CInterval(delay[i]), nxf::CInterval(0));
        // Polls spread over the whole range, as a network poll would come by.
        for (int p = 1; p <= kPolls; ++p) {
            // Multiplying before dividing keeps the steps even in integer arithmetic. With spread
            // 1000 the polls fall at kStart + 11, kStart + 21 and so on up to kStart + 1001.
            clock = kStart + spread * p / kPolls + 1;
            queue.expire();
        }
    }
    int64_t calls = 0;
    for (CountingHandler* c : counters)
        calls += c->calls;
    // Each timer has to fire exactly once per iteration, so both a lost and a repeated one make
    // the benchmark report an error.
    if (calls != int64_t(kTimers) * state.iterations())
        state.SkipWithError("not every timer fired");
    state.SetItemsProcessed(int64_t(kTimers) * state.iterations());
}

struct Event {
    int64_t time;
    int64_t sequence;
    nxf::IEventHandler* handler;
    int64_t id;
    // Used through std::greater, this puts the smallest time on top, and among equal times the
    // smallest sequence: of sequences 3 and 7 at one time, 3 leaves first.
    bool operator>(const Event& other) const {
        return time != other.time ? time > other.time : sequence > other.sequence;
    }
};

void BM_PriorityQueue(benchmark::State& state) {
    const int64_t spread = state.range(0);
    const std::vector<int64_t> delay = delays(spread);
    std::vector<CountingHandler> counters(kHandlers);
    const nxf::CDateTime passTime(kStart, 0);
    for (auto _ : state) {
        std::priority_queue<Event, std::vector<Event>, std::greater<Event>> queue;
        for (int i = 0; i < kTimers; ++i)
            queue.push(Event{kStart + delay[i], i, &counters[i % kHandlers], i});
        for (int p = 1; p <= kPolls; ++p) {
            const int64_t pass = kStart + spread * p / kPolls + 1;
            while (!queue.empty() && queue.top().time < pass) {
                // Copied because pop ends the life of the element that top refers to.
                const Event e = queue.top();
                queue.pop();
                e.handler->handleTimeout(passTime, e.id);
            }
        }
    }
    int64_t calls = 0;
    for (const CountingHandler& c : counters)
        calls += c.calls;
    if (calls != int64_t(kTimers) * state.iterations())
        state.SkipWithError("not every event fired");
    state.SetItemsProcessed(int64_t(kTimers) * state.iterations());
}

// 1 000 ms: a thousand timers per time slot; 10 000 000 ms: nearly every time distinct.
BENCHMARK(BM_TimerQueue)->Arg(1000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PriorityQueue)->Arg(1000)->Arg(10000000)->Unit(benchmark::kMillisecond);

} // namespace

// Stays outside the unnamed namespace, since the main it defines has to be the program's global
// one.
BENCHMARK_MAIN();
