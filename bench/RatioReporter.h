#pragma once
// The console report of a benchmark program, keeping each run's time by name so the program
// can print one run's time as a multiple of another's at the end.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            _times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // The time of `run` over the time of `baseline`; negative when either did not run.
    double ratio(const std::string& run, const std::string& baseline) const {
        const auto measured = _times.find(run);
        const auto base = _times.find(baseline);
        if (measured == _times.end() || base == _times.end() || base->second <= 0.0)
            return -1.0;
        return measured->second / base->second;
    }

private:
    std::map<std::string, double> _times;
};

} // namespace bench
