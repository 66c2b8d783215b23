#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct lua_State;

namespace gx {

// Measures where script time goes. "profiler_start" hooks every call and return of the
// calling state into one of two record buffers; a worker thread drains the other once a
// second and sums durations per function. "profiler_stop" unhooks; the worker then logs
// the functions that took more than 0.1 % of the elapsed time, longest total first.
class ScriptProfiler {
public:
    struct Record {
        std::int64_t time = 0; // microseconds since the epoch
        std::string source;
        std::string name;
        std::int16_t line = 0; // where the function is defined
        bool isCall = false;
    };

    struct ReportEntry {
        std::string key; // "%s[%d]%s" of source, line and name
        double totalMs = 0.0;
        double maxMs = 0.0;
        long long count = 1;
    };

    // Durations per function. Belongs to the one worker.
    class Statistics {
    public:
        void add(const Record& record);
        // The functions above 0.1 % of the elapsed time, longest total first; empties the
        // statistics.
        std::vector<ReportEntry> takeReport(std::int64_t elapsedMicros);

    private:
        struct Entry {
            std::int64_t lastCall = 0;
            std::int64_t total = 0;
            std::int64_t max = 0;
            long long count = 0; // wide: a hot function easily passes 32767 calls a second
        };
        std::unordered_map<std::string, Entry> _entries;
    };

    // Sets the globals "profiler_start" and "profiler_stop".
    static void registerGlobals(lua_State* L);

    // Waits for a stopped run's worker to finish; the report of the last finished run.
    static std::vector<ReportEntry> waitForReport();
};

} // namespace gx
