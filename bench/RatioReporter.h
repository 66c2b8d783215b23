#pragma once
// The console report of a benchmark program, keeping each run's time by name so the program
// can print one run's time as a multiple of another's at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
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

// One line of a program's report: the time of `run` as a multiple of `baseline`'s, printed as
// "<what>: N.NNx (<target>)".
struct RatioLine {
    const char* run;
    const char* baseline;
    const char* what;
    const char* target;
};

// The whole main of a benchmark program that reports ratios: runs its benchmarks, prints each
// line whose two runs ran, then `after` (a note a program adds), and answers the exit code.
inline int runWithRatios(int argc, char** argv, std::initializer_list<RatioLine> lines,
                         const std::function<void()>& after = {}) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const RatioLine& line : lines)
        if (const double ratio = reporter.ratio(line.run, line.baseline); ratio >= 0.0)
            std::printf("%s: %.2fx (%s)\n", line.what, ratio, line.target);
    if (after)
        after();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
