// Name patterns of the node searches: the engine's matcher against the standard library's
// backtracking one it replaced, on a long name with ".*" (linear for both while the standard
// one's stack lasts: it recurses once a character) and on a pattern that backtracks
// exponentially in the standard one.
#include <benchmark/benchmark.h>

#include <regex>
#include <string>

#include "RatioReporter.h"
#include "base/NamePattern.h"

namespace {

// ".*" over a name of state.range(0) characters.
void BM_NamePatternDotStar(benchmark::State& state) {
    const gx::NamePattern pattern(".*");
    const std::string name(size_t(state.range(0)), 'a');
    for (auto _ : state)
        benchmark::DoNotOptimize(pattern.matchWhole(name));
}

void BM_StdRegexDotStar(benchmark::State& state) {
    const std::regex pattern(".*");
    const std::string name(size_t(state.range(0)), 'a');
    for (auto _ : state)
        benchmark::DoNotOptimize(std::regex_match(name, pattern));
}

// "(a|aa)*c" over state.range(0) letters "a": no match, after trying every way to split them.
void BM_NamePatternExponential(benchmark::State& state) {
    const gx::NamePattern pattern("(a|aa)*c");
    const std::string name(size_t(state.range(0)), 'a');
    for (auto _ : state)
        benchmark::DoNotOptimize(pattern.matchWhole(name));
}

void BM_StdRegexExponential(benchmark::State& state) {
    const std::regex pattern("(a|aa)*c");
    const std::string name(size_t(state.range(0)), 'a');
    for (auto _ : state)
        benchmark::DoNotOptimize(std::regex_match(name, pattern));
}

} // namespace

// The standard matcher overflows a 8 MiB stack somewhere past 20,000 characters of ".*".
BENCHMARK(BM_NamePatternDotStar)->Arg(2000)->Arg(8000)->Arg(50000);
BENCHMARK(BM_StdRegexDotStar)->Arg(2000)->Arg(8000);
BENCHMARK(BM_NamePatternExponential)->Arg(24)->Arg(1000)->Arg(4000);
// Each of these ratios is read in one unit: the reporter keeps the times as printed.
BENCHMARK(BM_StdRegexExponential)->Arg(16)->Arg(24);

int main(int argc, char** argv) {
    return bench::runWithRatios(argc, argv,
                                {{"BM_NamePatternDotStar/8000", "BM_NamePatternDotStar/2000",
                                  "\".*\", 8,000 characters / 2,000", "about 4x: linear"},
                                 {"BM_StdRegexDotStar/8000", "BM_NamePatternDotStar/8000",
                                  "\".*\" on 8,000 characters, std::regex / ours", "no target"},
                                 {"BM_NamePatternExponential/4000", "BM_NamePatternExponential/1000",
                                  "\"(a|aa)*c\", 4,000 characters / 1,000", "about 4x: linear"},
                                 {"BM_StdRegexExponential/24", "BM_StdRegexExponential/16",
                                  "the same in std::regex, 24 characters / 16", "about 47x: exponential"},
                                 {"BM_StdRegexExponential/24", "BM_NamePatternExponential/24",
                                  "\"(a|aa)*c\" on 24 characters, std::regex / ours", "no target"}});
}
