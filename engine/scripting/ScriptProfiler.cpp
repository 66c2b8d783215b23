/*
 * Times script functions through a Lua call and return hook and reports those that took a
 * noticeable share of the run. The hook appends records to one of two buffers while a worker
 * thread drains the other about once a second and swaps them, so the script thread rarely waits.
 * The worker pairs calls with returns in its own statistics and, after the stop, logs the report
 * and stores it for waitForReport. The process-wide state ties them together: atomics carry the
 * stop flag and buffer index, mutexes guard the buffers and the report.
 */
#include "scripting/ScriptProfiler.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <lua.hpp>

#include "base/Log.h"
#include "scripting/LuaBinding.h"

namespace gx {

namespace {

const std::size_t kBufferRecords = 10000;
const std::int64_t kLongestCountedCall = 1000000; // one second

// This is wall-clock time and can step backwards, which is why the statistics clamp negative
// durations to 0.
std::int64_t nowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

struct Buffer {
    std::recursive_mutex mutex;
    std::vector<ScriptProfiler::Record> records;
};

// Process-wide state of the profiler. The worker is joined, never left running past a
// restart: a start while the previous worker has not yet seen the stop waits for it, so
// two workers never share the statistics.
struct ProfilerState {
    std::atomic<bool> stopped{true};
    std::atomic<std::int64_t> startTime{0};
    std::atomic<int> readIndex{0};
    Buffer buffers[2];

    std::mutex wakeMutex;
    std::condition_variable wake;
    std::thread worker;

    std::mutex reportMutex;
    std::vector<ScriptProfiler::ReportEntry> lastReport;

    ~ProfilerState() {
        stopped = true;
        wake.notify_all();
        // Destroying a std::thread that is still joinable terminates the process.
        if (worker.joinable())
            worker.join();
    }
};

ProfilerState& state() {
    static ProfilerState instance;
    return instance;
}

// Aggregates the buffer the hook is not writing and hands the hook the emptied one.
void drainReadBuffer(ProfilerState& s, ScriptProfiler::Statistics& statistics) {
    Buffer& buffer = s.buffers[s.readIndex];
    {
        std::lock_guard<std::recursive_mutex> lock(buffer.mutex);
        for (const auto& record : buffer.records)
            statistics.add(record);
        buffer.records.clear();
    }
    // Swapped only after the buffer is emptied. At the start the index is 0 and the hook writes to
    // buffer 1; after the first pass the hook writes to buffer 0 and the next pass reads buffer 1.
    s.readIndex = 1 - s.readIndex;
}

void runWorker() {
    ProfilerState& s = state();
    ScriptProfiler::Statistics statistics;
    std::int64_t now = 0;
    const std::int64_t start = s.startTime;
    for (;;) {
        now = nowMicros();
        drainReadBuffer(s, statistics);
        if (s.stopped) {
            // The hook is gone: what it wrote since the last pass is in the other buffer,
            // and a run shorter than one pass would otherwise report nothing.
            drainReadBuffer(s, statistics);
            break;
        }
        std::unique_lock<std::mutex> lock(s.wakeMutex);
        // Sleeps up to a second between passes but ends early on a stop; the predicate ignores
        // spurious wakeups.
        s.wake.wait_for(lock, std::chrono::seconds(1), [&s] { return s.stopped.load(); });
    }
    std::vector<ScriptProfiler::ReportEntry> report = statistics.takeReport(now - start);
    for (const auto& entry : report)
        log("[profiler] %s total %.3f ms max %.3f ms count %lld", entry.key.c_str(), entry.totalMs,
            entry.maxMs, entry.count);
    std::lock_guard<std::mutex> lock(s.reportMutex);
    s.lastReport = std::move(report);
}

void hook(lua_State* L, lua_Debug* ar) {
    ScriptProfiler::Record record;
    record.isCall = ar->event == LUA_HOOKCALL;
    lua_getinfo(L, "Sln", ar);
    record.source = ar->source != nullptr ? ar->source : "nil";
    record.name = ar->name != nullptr ? ar->name : "nil";
    // The line of the definition, not the current one, so that a call and its return produce the
    // same key.
    record.line = static_cast<std::int16_t>(ar->linedefined);
    record.time = nowMicros();
    Buffer& buffer = state().buffers[1 - state().readIndex];
    std::lock_guard<std::recursive_mutex> lock(buffer.mutex);
    buffer.records.push_back(std::move(record));
}

int profilerStart(lua_State* L) {
    ProfilerState& s = state();
    if (s.stopped) {
        // Besides keeping two workers apart, the join is required before the assignment below:
        // assigning to a joinable std::thread terminates the process.
        if (s.worker.joinable())
            s.worker.join();
        s.startTime = nowMicros();
        for (Buffer& buffer : s.buffers) {
            std::lock_guard<std::recursive_mutex> lock(buffer.mutex);
            buffer.records.reserve(kBufferRecords);
        }
        // The start time and this flag are set before the thread exists, because the worker reads
        // both at once and would finish after its first pass if it still saw a stop.
        s.stopped = false;
        s.worker = std::thread(runWorker);
    }
    lua_sethook(L, hook, LUA_MASKCALL | LUA_MASKRET, 0);
    return 0;
}

int profilerStop(lua_State* L) {
    // The hook comes off before the flag is raised, since the worker takes a stop to mean that
    // this hook no longer writes.
    lua_sethook(L, hook, 0, 0);
    ProfilerState& s = state();
    {
        // Setting the flag under the mutex keeps the notification from falling between the
        // worker's test of the flag and its wait.
        std::lock_guard<std::mutex> lock(s.wakeMutex);
        s.stopped = true;
    }
    s.wake.notify_all();
    return 0;
}

const LuaFunction kGlobals[] = {
    {"profiler_start", profilerStart},
    {"profiler_stop", profilerStop},
};

} // namespace

void ScriptProfiler::Statistics::add(const Record& record) {
    char key[1024];
    snprintf(key, sizeof(key), "%s[%d]%s", record.source.c_str(), record.line, record.name.c_str());
    Entry& entry = _entries[key];
    if (record.isCall) {
        // Each key has one pending call, so recursion counts the innermost span: calls at 100 and
        // 150 with returns at 180 and 200 add 30, and the return at 200 finds nothing pending.
        entry.lastCall = record.time;
        return;
    }
    // A return without a call, as from a function entered before the hook was set.
    if (entry.lastCall == 0)
        return;
    const std::int64_t duration = std::max<std::int64_t>(record.time - entry.lastCall, 0);
    // A longer span is taken for a call whose return was never seen; its call stays pending.
    if (duration > kLongestCountedCall)
        return;
    entry.total += duration;
    entry.max = std::max(entry.max, duration);
    ++entry.count;
    entry.lastCall = 0;
}

std::vector<ScriptProfiler::ReportEntry> ScriptProfiler::Statistics::takeReport(std::int64_t elapsedMicros) {
    std::vector<ReportEntry> report;
    // A thousandth of the run, in milliseconds: a run of 10,000,000 microseconds gives 10 ms, and
    // an entry must exceed that. Totals include time spent in nested calls.
    const double threshold = elapsedMicros / 1000.0 * 0.001;
    for (const auto& item : _entries) {
        const double totalMs = item.second.total / 1000.0;
        if (totalMs > threshold)
            report.push_back(
                {item.first, totalMs, item.second.max / 1000.0, std::max(item.second.count, 1LL)});
    }
    _entries.clear();
    std::sort(report.begin(), report.end(),
              [](const ReportEntry& a, const ReportEntry& b) { return a.totalMs > b.totalMs; });
    return report;
}

void ScriptProfiler::registerGlobals(lua_State* L) {
    LuaBinding::registerGlobals(L, kGlobals);
}

std::vector<ScriptProfiler::ReportEntry> ScriptProfiler::waitForReport() {
    ProfilerState& s = state();
    // Joins only after a stop. While a run is active this does not block and returns the previous
    // report, which is empty if there was none.
    if (s.stopped && s.worker.joinable())
        s.worker.join();
    std::lock_guard<std::mutex> lock(s.reportMutex);
    return s.lastReport;
}

} // namespace gx
