/*
 * Calls LuaObjcBridge.callStaticMethod from Lua snippets on a probe class written in C++ and
 * checks the pair that comes back: a success flag, then the method's value or a negative code. The
 * probe sits in the process-wide class registry for the whole suite, while each test starts with
 * its own Lua state and the bridge registered in it. Further tests check how tables and functions
 * convert in both directions and how function ids are handed out and counted.
 */
#include <stdexcept>

#include <lua.hpp>

#include "GameTestSupport.h"
#include "game/LuaObjcBridge.h"

namespace gametest {
namespace {

using Value = host::PropertyListValue;

class LuaObjcBridgeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        host::ClassRegistry::shared().add("BridgeProbe", [] {
            auto probe = std::make_unique<LuaObjcBridgeClass>();
            // The letter tells the bridge the result's type, and a name ending in a colon is the
            // one looked up when the script passes a table.
            probe->addMethod("yes", 'B', [](const Value*) { return Value(true); });
            probe->addMethod("nothing", 'v', [](const Value*) { return Value(); });
            probe->addMethod("echo:", '@', [](const Value* arguments) { return *arguments; });
            probe->addMethod("count:", 'i', [](const Value* arguments) {
                return Value(static_cast<int>(arguments->dictionary().size()));
            });
            probe->addMethod("half", 'f', [](const Value*) { return Value(0.5f); });
            probe->addMethod("fail", 'v', [](const Value*) -> Value { throw std::runtime_error("broken"); });
            // With 'q' the call still succeeds, but the 1 does not reach the script, which sees
            // nil.
            probe->addMethod("odd", 'q', [](const Value*) { return Value(1); });
            return std::unique_ptr<host::Object>(std::move(probe));
        });
        // Registered but not a LuaObjcBridgeClass, so it must get the same -2 as a name that is
        // not registered.
        host::ClassRegistry::shared().add("NotForScripts", [] { return std::make_unique<host::Object>(); });
    }
    static void TearDownTestSuite() {
        host::ClassRegistry::shared().remove("BridgeProbe");
        host::ClassRegistry::shared().remove("NotForScripts");
    }

    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
        registerLuaObjcBridge(L);
    }
    void TearDown() override { lua_close(L); }

    // The call's results joined by spaces, through tostring.
    std::string call(const std::string& arguments) {
        // The loop runs to 2 rather than to #r so that a nil second result still shows, and
        // tostring is needed because table.concat accepts neither nil nor booleans: true and nil
        // become "true nil".
        const std::string code = "local r = {LuaObjcBridge.callStaticMethod(" + arguments +
                                 ")} local t = {} for i = 1, 2 do t[i] = tostring(r[i]) end "
                                 "return table.concat(t, ' ')";
        if (luaL_dostring(L, code.c_str()) != 0)
            return std::string("error: ") + lua_tostring(L, -1);
        std::string result = lua_tostring(L, -1);
        lua_pop(L, 1);
        return result;
    }

    lua_State* L = nullptr;
};

TEST_F(LuaObjcBridgeTest, ResultsAndCodes) {
    struct Case {
        const char* arguments;
        const char* results;
    };
    const Case cases[] = {
        {"'BridgeProbe', 'yes'", "false -1"},
        {"'BridgeProbe', {}, nil", "false -1"},
        {"'Nobody', 'yes', nil", "false -2"},
        {"'NotForScripts', 'yes', nil", "false -2"},
        {"'BridgeProbe', '', nil", "false -3"},
        {"'BridgeProbe', 'missing', nil", "false -5"},
        {"'BridgeProbe', 'yes', {}", "false -5"}, // a table asks for "yes:"
        {"'BridgeProbe', 'yes', 3", "true true"}, // any other value: no arguments
        {"'BridgeProbe', 'nothing', nil", "true nil"},
        {"'BridgeProbe', 'count', {a = 1, b = 'x', c = true, [1] = 2, d = {}}", "true 5"},
        {"'BridgeProbe', 'half', nil", "true 0.5"},
        {"'BridgeProbe', 'fail', nil", "false -4"},
        {"'BridgeProbe', 'odd', nil", "true nil"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(call(c.arguments), c.results) << c.arguments;
        testing::internal::GetCapturedStdout();
    }
}

TEST_F(LuaObjcBridgeTest, ArgumentsReachTheMethodAndComeBackConverted) {
    // The reference from inner to itself must not send the conversion into endless recursion. The
    // function f goes through two separate calls under different keys, so that the two values
    // coming back can be compared.
    ASSERT_EQ(luaL_dostring(L, "f = function() end\n"
                               "local t = {n = 1.25, s = 'text', b = false, fn = f,\n"
                               "           inner = {x = 2, skipped = f, deeper = {y = 'z'}}}\n"
                               "t.inner.loop = t.inner\n"
                               "ok, echoed = LuaObjcBridge.callStaticMethod('BridgeProbe', 'echo', t)\n"
                               "ok2, again = LuaObjcBridge.callStaticMethod('BridgeProbe', 'echo', {g = f})"),
              0)
        << lua_tostring(L, -1);
    // A function survives at the top level of the table but is dropped inside a nested one, and so
    // is the reference back to inner: both read as nil.
    ASSERT_EQ(luaL_dostring(L, "return table.concat({tostring(ok), echoed.n, echoed.s, tostring(echoed.b),\n"
                               "  echoed.inner.x, tostring(echoed.inner.skipped), echoed.inner.deeper.y,\n"
                               "  tostring(echoed.inner.loop), tostring(echoed.fn == again.g)}, ' ')"),
              0)
        << lua_tostring(L, -1);
    EXPECT_STREQ(lua_tostring(L, -1), "true 1.25 text false 2 nil z nil true");
    lua_pop(L, 1);
}

TEST_F(LuaObjcBridgeTest, FunctionIdsAreKeptPerFunctionAndCountRetains) {
    luaL_dostring(L, "f = function() end g = function() end");
    lua_getglobal(L, "f");
    int retains = 0;
    // Later ids are checked relative to this one, because the counter outlives a Lua state and
    // earlier tests may have moved it on.
    const int id = getBridgeFunctionId(L, -1, &retains);
    EXPECT_EQ(retains, 1);
    EXPECT_EQ(getBridgeFunctionId(L, -1, &retains), id);
    EXPECT_EQ(retains, 2);
    lua_getglobal(L, "g");
    EXPECT_EQ(getBridgeFunctionId(L, -1, &retains), id + 1);
    EXPECT_EQ(retains, 1);
    EXPECT_EQ(lua_gettop(L), 2) << "the stack is left as it was";
    lua_close(L);

    // A new state does not start the ids again.
    L = luaL_newstate();
    lua_pushcfunction(L, [](lua_State*) { return 0; });
    EXPECT_EQ(getBridgeFunctionId(L, -1), id + 2);
}

} // namespace
} // namespace gametest
