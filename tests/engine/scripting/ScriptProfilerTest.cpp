#include <algorithm>
#include <chrono>

#include "ScriptingTestSupport.h"
#include "scripting/ScriptProfiler.h"

namespace gxtest {
namespace {

using Profiler = gx::ScriptProfiler;

Profiler::Record event(std::int64_t time, const char* name, bool isCall) {
    Profiler::Record record;
    record.time = time;
    record.source = "@game.lua";
    record.name = name;
    record.line = 3;
    record.isCall = isCall;
    return record;
}

TEST(ScriptProfilerStatistics, SumsMatchedCallsAndSortsByTotal) {
    Profiler::Statistics statistics;
    // Rows: time in microseconds, function, call or return.
    const Profiler::Record records[] = {
        event(100, "early", false), // return before its call: nothing
        event(1000, "slow", true),
        event(3001000, "slow", false), // over one second: ignored, the call stays pending
        event(1500000, "slow", false), // matches the pending call: 1.499 s is too long too
        event(4000000, "fast", true),
        event(4004000, "fast", false), // 4 ms
        event(4010000, "fast", true),
        event(4012000, "fast", false), // 2 ms
        event(5000000, "slow", true),
        event(5010000, "slow", false), // 10 ms
        event(6000000, "tiny", true),
        event(6000500, "tiny", false), // 0.5 ms: below 0.1 % of 1 s
        event(7000000, "skew", true),
        event(6999000, "skew", false), // a clock step back counts 0
    };
    for (const auto& record : records)
        statistics.add(record);
    const auto report = statistics.takeReport(1000000);
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0].key, "@game.lua[3]slow");
    EXPECT_DOUBLE_EQ(report[0].totalMs, 10.0);
    EXPECT_EQ(report[0].count, 1);
    EXPECT_EQ(report[1].key, "@game.lua[3]fast");
    EXPECT_DOUBLE_EQ(report[1].totalMs, 6.0);
    EXPECT_DOUBLE_EQ(report[1].maxMs, 4.0);
    EXPECT_EQ(report[1].count, 2);
    EXPECT_TRUE(statistics.takeReport(1).empty()); // emptied
}

TEST(ScriptProfilerStatistics, CountDoesNotWrapOnHotFunctions) {
    Profiler::Statistics statistics;
    for (std::int64_t i = 0; i < 40000; ++i) {
        statistics.add(event(10 + i * 10, "hot", true));
        statistics.add(event(15 + i * 10, "hot", false));
    }
    const auto report = statistics.takeReport(1000);
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].count, 40000);
}

bool isBusy(const Profiler::ReportEntry& entry) {
    const std::string tail = "]busy";
    return entry.key.size() > tail.size() &&
           entry.key.compare(entry.key.size() - tail.size(), tail.size(), tail) == 0;
}

class ScriptProfilerTest : public ScriptingTest {
protected:
    void SetUp() override {
        ScriptingTest::SetUp();
        Profiler::registerGlobals(_luaState);
        // busy() spins on wall time: the process's CPU clock runs ahead of it while a thread an
        // earlier test left runs too, and the spin then ended early.
        lua_register(_luaState, "wallclock", [](lua_State* L) {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            lua_pushnumber(L, std::chrono::duration<double>(now).count());
            return 1;
        });
        _stack->executeString(
            "function busy() local t = wallclock() while wallclock() - t < 0.03 do end end\n"
            "function quick() return 1 end");
    }
};

TEST_F(ScriptProfilerTest, StartAndStopProduceTheSortedReport) {
    // A stop without a start changes nothing.
    _stack->executeString("profiler_stop()");

    _stack->executeString("profiler_start() profiler_start()"); // the second only hooks again
    _stack->executeString("for i = 1, 3 do busy() quick() end");
    _stack->executeString("profiler_stop()");
    const auto report = Profiler::waitForReport();
    const auto busy = std::find_if(report.begin(), report.end(), isBusy);
    ASSERT_NE(busy, report.end());
    EXPECT_EQ(busy->count, 3);
    // Three spins of 30 ms; half of that is a safe floor.
    EXPECT_GE(busy->totalMs, 45.0);
    EXPECT_TRUE(std::is_sorted(report.begin(), report.end(),
                               [](const auto& a, const auto& b) { return a.totalMs > b.totalMs; }));
    EXPECT_TRUE(std::any_of(loggedLines().begin(), loggedLines().end(), [&](const std::string& line) {
        return line.rfind("[profiler] " + report.front().key + " total ", 0) == 0;
    }));

    // A quick stop and start waits for the previous worker instead of running two.
    _stack->executeString("profiler_start() profiler_stop() profiler_start() busy() profiler_stop()");
    const auto again = Profiler::waitForReport();
    EXPECT_NE(std::find_if(again.begin(), again.end(), isBusy), again.end());
}

} // namespace
} // namespace gxtest
