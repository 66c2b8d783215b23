// The cost of one script call into the engine: a Lua loop calling node:setPosition(x, y)
// 1,000,000 times through the generated binding, beside the same loop calling a bound C
// function that takes two numbers and does nothing, and a plain Lua function that keeps the
// two numbers in a table. The same setPosition loop on a subclass object (a Scene) shows the
// cost of a receiver whose class table is not the binding's own, and two more loops split
// the call into the method lookup through the class tables and the call of the method found. Per-call times
// are printed at the end, from the best of the repetitions. Two plain C functions pushed with
// lua_pushcfunction, one empty and one that makes the fewest C API calls a checked
// setPosition needs, show the floor of any call through the C API in the same run
// (--benchmark_repetitions=N). SCRIPT_CALLS_JIT=v prints LuaJIT's trace log (-jv) to stderr, =dump the
// traces.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "base/AutoreleasePool.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaStack.h"

#include <lua.hpp>

namespace {

constexpr int kCalls = 1000000;

int emptyTwoNumbers(lua_State*) {
    return 0;
}

// The floor of a checked method call through LuaJIT's C API: a box the size of a pointer,
// its class table compared by pointer, a live object, three arguments and two numbers.
const void* s_nodeClassTable = nullptr;

int rawEmpty(lua_State*) {
    return 0;
}

int rawSetPosition(lua_State* L) {
    void* box = lua_touserdata(L, 1);
    if (box == nullptr || lua_objlen(L, 1) < sizeof(void*) || !lua_getmetatable(L, 1))
        return luaL_error(L, "not a node");
    const void* table = lua_topointer(L, -1);
    lua_pop(L, 1);
    auto* ref = *static_cast<gx::Ref**>(box);
    if (table != s_nodeClassTable || ref == nullptr || lua_gettop(L) != 3)
        return luaL_error(L, "not a node");
    const double x = lua_tonumber(L, 2);
    const double y = lua_tonumber(L, 3);
    static_cast<gx::Node*>(ref)->setPosition(static_cast<float>(x), static_cast<float>(y));
    return 0;
}

const gx::LuaFunction kEmpty[] = {
    gx::LuaFunction("emptyTwoNumbers", emptyTwoNumbers).count(2, "emptyTwoNumbers"),
};

const char* const kLoops = R"(
local node = gx.Node:create()
local scene = gx.Scene:create()
local kept = {}
local function plain(x, y)
    kept.x = x
    kept.y = y
end
local empty = emptyTwoNumbers
local rawEmpty, rawSetPosition = rawEmpty, rawSetPosition
benchNode = node
loops = {
    setPosition = function(n)
        for i = 1, n do node:setPosition(i, i) end
    end,
    setPositionOnSubclass = function(n)
        for i = 1, n do scene:setPosition(i, i) end
    end,
    lookupOnly = function(n)
        local found
        for i = 1, n do found = node.setPosition end
        return found
    end,
    callOnly = function(n)
        local setPosition = node.setPosition
        for i = 1, n do setPosition(node, i, i) end
    end,
    emptyBound = function(n)
        for i = 1, n do empty(i, i) end
    end,
    rawEmpty = function(n)
        for i = 1, n do rawEmpty(i, i) end
    end,
    rawSetPosition = function(n)
        for i = 1, n do rawSetPosition(node, i, i) end
    end,
    plainLua = function(n)
        for i = 1, n do plain(i, i) end
    end,
}
)";

// One script state for the whole run, with the engine's bindings and the empty function.
lua_State* scriptState() {
    static gx::LuaStack* stack = [] {
        gx::LuaStack* created = gx::LuaStack::create();
        created->retain();
        lua_State* L = created->getLuaState();
        gx::LuaBinding::registerGlobals(L, kEmpty);
        lua_register(L, "rawEmpty", rawEmpty);
        lua_register(L, "rawSetPosition", rawSetPosition);
        if (const char* log = std::getenv("SCRIPT_CALLS_JIT"); log != nullptr && *log != '\0')
            created->executeString(
                ("require('jit." + std::string(log) + "').on(nil, '/dev/stderr')").c_str());
        if (luaL_dostring(L, kLoops) != 0) {
            std::fprintf(stderr, "bench_script_calls: %s\n", lua_tostring(L, -1));
            std::exit(1);
        }
        lua_getglobal(L, "benchNode");
        if (lua_getmetatable(L, -1))
            s_nodeClassTable = lua_topointer(L, -1);
        lua_settop(L, 0);
        return created;
    }();
    return stack->getLuaState();
}

void runLoop(benchmark::State& state, const char* name) {
    lua_State* L = scriptState();
    for (auto _ : state) {
        lua_getglobal(L, "loops");
        lua_getfield(L, -1, name);
        lua_pushinteger(L, kCalls);
        if (lua_pcall(L, 1, 0, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            lua_settop(L, 0);
            break;
        }
        lua_settop(L, 0);
    }
    state.counters["per_call"] = benchmark::Counter(kCalls, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}

void BM_SetPosition(benchmark::State& state) {
    runLoop(state, "setPosition");
}
BENCHMARK(BM_SetPosition)->Unit(benchmark::kMillisecond);

void BM_SetPositionOnSubclass(benchmark::State& state) {
    runLoop(state, "setPositionOnSubclass");
}
BENCHMARK(BM_SetPositionOnSubclass)->Unit(benchmark::kMillisecond);

// The two halves of node:setPosition(x, y): finding the method through the object's class
// tables, and calling the method found.
void BM_MethodLookup(benchmark::State& state) {
    runLoop(state, "lookupOnly");
}
BENCHMARK(BM_MethodLookup)->Unit(benchmark::kMillisecond);

void BM_MethodCallWithoutLookup(benchmark::State& state) {
    runLoop(state, "callOnly");
}
BENCHMARK(BM_MethodCallWithoutLookup)->Unit(benchmark::kMillisecond);

void BM_EmptyBoundFunction(benchmark::State& state) {
    runLoop(state, "emptyBound");
}
BENCHMARK(BM_EmptyBoundFunction)->Unit(benchmark::kMillisecond);

void BM_RawEmptyFunction(benchmark::State& state) {
    runLoop(state, "rawEmpty");
}
BENCHMARK(BM_RawEmptyFunction)->Unit(benchmark::kMillisecond);

void BM_RawSetPosition(benchmark::State& state) {
    runLoop(state, "rawSetPosition");
}
BENCHMARK(BM_RawSetPosition)->Unit(benchmark::kMillisecond);

void BM_PlainLuaFunction(benchmark::State& state) {
    runLoop(state, "plainLua");
}
BENCHMARK(BM_PlainLuaFunction)->Unit(benchmark::kMillisecond);

// The console report, and the best time of each benchmark for the per-call figures (CPU
// time, best of the repetitions: the machine may be shared).
class PerCallReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string name = run.run_name.function_name;
            const double time = run.GetAdjustedCPUTime();
            const auto found = times.find(name);
            if (found == times.end() || time < found->second)
                times[name] = time;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times; // CPU ms per loop of kCalls calls
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    PerCallReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto perCall = [&](const char* name) {
        const auto found = reporter.times.find(name);
        return found != reporter.times.end() ? found->second * 1.0e6 / kCalls : 0.0;
    };
    const double setPosition = perCall("BM_SetPosition");
    const double subclass = perCall("BM_SetPositionOnSubclass");
    const double lookup = perCall("BM_MethodLookup");
    const double call = perCall("BM_MethodCallWithoutLookup");
    const double empty = perCall("BM_EmptyBoundFunction");
    const double plain = perCall("BM_PlainLuaFunction");
    const double rawEmpty = perCall("BM_RawEmptyFunction");
    const double rawSetPosition = perCall("BM_RawSetPosition");
    std::printf("per call: node:setPosition %.1f ns, on a subclass %.1f ns, empty bound C function %.1f ns, "
                "plain Lua function %.1f ns\n",
                setPosition, subclass, empty, plain);
    std::printf("of node:setPosition: the method lookup %.1f ns, the call of the method found %.1f ns\n",
                lookup, call);
    std::printf("plain C API functions: empty %.1f ns, the fewest checks of setPosition %.1f ns (%.2fx)\n",
                rawEmpty, rawSetPosition, rawEmpty > 0.0 ? rawSetPosition / rawEmpty : 0.0);
    if (empty > 0.0)
        std::printf("setPosition / empty bound C function: %.2fx (held to at most 3x and 80 ns)\n",
                    setPosition / empty);
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    benchmark::Shutdown();
    return 0;
}
