#include <typeinfo>

#include <tolua++.h>

#include "ScriptingTestSupport.h"
#include "base/Array.h"
#include "base/Bool.h"
#include "base/Double.h"
#include "base/String.h"
#include "scripting/LuaBinding.h"
#include "scripting/ScriptTypeMaps.h"

namespace gxtest {
namespace {

using LuaStackTest = ScriptingTest;

TEST_F(LuaStackTest, LogGlobalsWriteTheirLines) {
    _stack->executeString("LuaLog(nil, 1, 'x', true)");
    _stack->executeString("release_print(nil, 1, 'x')");
    EXPECT_TRUE(logged("[lua-log] nil 1 x boolean"));
    EXPECT_TRUE(logged("[LUA-print] nil\t1\tx"));

    // A tostring that answers no string is a script error, seen by the message handler.
    _stack->executeString("function __G__TRACKBACK__(m) LuaLog('trace', m) end\n"
                          "tostring = function() return {} end");
    EXPECT_EQ(_stack->executeString("release_print(1) return 5"), 0);
    ASSERT_FALSE(loggedLines().empty());
    EXPECT_NE(loggedLines().back().find("'tostring' must return a string to 'print'"), std::string::npos);
}

TEST_F(LuaStackTest, ScriptFileRunsAndPrefersCompiledName) {
    writeFile("bundle/a/b.lua", "LuaLog('source') return 3");
    EXPECT_EQ(_stack->executeScriptFile("a/b.lua"), 3);
    EXPECT_TRUE(logged("[lua-log] source"));

    writeFile("bundle/a/b.luac", "LuaLog('compiled') return 4");
    EXPECT_EQ(_stack->executeScriptFile("a/b.lua"), 4);
    EXPECT_EQ(_stack->executeScriptFile("a/b.luac"), 4);
    EXPECT_EQ(_stack->executeScriptFile("a/b"), 4);

    // x.lua.bak has neither variant: the name itself is loaded.
    writeFile("bundle/x.lua.bak", "return 6");
    EXPECT_EQ(_stack->executeScriptFile("x.lua.bak"), 6);

    EXPECT_EQ(_stack->executeScriptFile("missing.lua"), 0);
    writeFile("bundle/empty.lua", "");
    EXPECT_EQ(_stack->executeScriptFile("empty.lua"), 0);

    // A file that does not load leaves its message until the next clean.
    writeFile("bundle/broken.lua", "return (");
    EXPECT_EQ(_stack->executeScriptFile("broken.lua"), 0);
    EXPECT_EQ(lua_gettop(_luaState), 1);
    _stack->clean();
    EXPECT_EQ(lua_gettop(_luaState), 0);
}

TEST_F(LuaStackTest, ByteOrderMarkIsSkippedOnlyWhole) {
    const std::string withMark = "\xEF\xBB\xBFreturn 7";
    ASSERT_EQ(_stack->luaLoadBuffer(_luaState, withMark.data(), static_cast<int>(withMark.size()), "bom"), 0);
    EXPECT_EQ(_stack->executeFunction(0), 7);

    const std::string partial = "\xEF\xBBXreturn 7";
    EXPECT_NE(_stack->luaLoadBuffer(_luaState, partial.data(), static_cast<int>(partial.size()), "partial"),
              0);
    _stack->clean();
}

TEST_F(LuaStackTest, ErrorsGoToTracebackAndAnswerZero) {
    const int errorsBefore = gx::LuaStack::scriptErrorCount();
    // No handler: the stack writes the message and the traceback of its frames.
    EXPECT_EQ(_stack->executeString("local function inner() error('loud') end\n"
                                    "local function outer() inner() end\n"
                                    "outer()"),
              0);
    ASSERT_EQ(loggedLines().size(), 1u);
    EXPECT_EQ(loggedLines()[0],
              "script error: [string \"local function inner() error('loud') end...\"]:1: loud\n"
              "stack traceback:\n"
              "\t[C]: in function 'error'\n"
              "\t[string \"local function inner() error('loud') end...\"]:1: in function 'inner'\n"
              "\t[string \"local function inner() error('loud') end...\"]:2: in function 'outer'\n"
              "\t[string \"local function inner() error('loud') end...\"]:3: in main chunk");
    EXPECT_EQ(lua_gettop(_luaState), 0);
    // An error value that is no text is named by its type.
    loggedLines().clear();
    EXPECT_EQ(_stack->executeString("error({})"), 0);
    ASSERT_EQ(loggedLines().size(), 1u);
    EXPECT_EQ(loggedLines()[0].rfind("script error: (error object is a table value)\nstack traceback:\n", 0),
              0u);

    // A handler set: it alone reports the error.
    loggedLines().clear();
    _stack->executeString("function __G__TRACKBACK__(m) LuaLog('TB', m) end");
    EXPECT_EQ(_stack->executeString("error('boom', 0)"), 0);
    EXPECT_EQ(loggedLines(), std::vector<std::string>{"[lua-log] TB boom"});
    EXPECT_EQ(lua_gettop(_luaState), 0);
    // A handler that fails itself leaves the error to the stack.
    loggedLines().clear();
    _stack->executeString("function __G__TRACKBACK__(m) error('handler down') end");
    EXPECT_EQ(_stack->executeString("error('boom', 0)"), 0);
    ASSERT_EQ(loggedLines().size(), 1u);
    EXPECT_EQ(loggedLines()[0].rfind("script error: __G__TRACKBACK__ could not report an error: ", 0), 0u);
    _stack->executeString("__G__TRACKBACK__ = nil");

    // Code that does not load: nothing runs, the stack is as before, and the log says why.
    loggedLines().clear();
    _stack->pushInt(9);
    EXPECT_EQ(_stack->executeString("return ("), 0);
    EXPECT_EQ(lua_gettop(_luaState), 1);
    EXPECT_EQ(loggedLines(), std::vector<std::string>{
                                 "script error: a chunk does not load: [string \"return (\"]:1: unexpected "
                                 "symbol near '<eof>'"});
    _stack->clean();
    EXPECT_EQ(gx::LuaStack::scriptErrorCount(), errorsBefore + 5);

    EXPECT_EQ(_stack->executeGlobalFunction("nothing_here"), 0);
    EXPECT_EQ(lua_gettop(_luaState), 0);

    // A count larger than the stack holds empties it and calls nothing.
    _stack->pushInt(1);
    EXPECT_EQ(_stack->executeFunction(3), 0);
    EXPECT_EQ(lua_gettop(_luaState), 0);
}

TEST_F(LuaStackTest, HandlerCallsTakeArgumentsConvertResultsAndEmptyTheStack) {
    _stack->executeString("function add(a, b) return a + b end\n"
                          "function str() return '12' end\n"
                          "function yes() return true end\n"
                          "function tbl() return {} end\n"
                          "function fail() error('bad') end");
    const int add = handlerFor("add");
    ASSERT_GT(add, 0);
    struct Case {
        const char* name;
        int expected;
    };
    for (const Case& c : {Case{"str", 12}, Case{"yes", 1}, Case{"tbl", 0}, Case{"fail", 0}}) {
        SCOPED_TRACE(c.name);
        const int handler = handlerFor(c.name);
        _stack->pushString("left over");
        EXPECT_EQ(_stack->executeFunctionByHandler(handler, 0), c.expected);
        EXPECT_EQ(lua_gettop(_luaState), 0);
    }

    _stack->pushNil(); // lies below the arguments and must go too
    _stack->pushInt(40);
    _stack->pushFloat(2.5f);
    EXPECT_EQ(_stack->executeFunctionByHandler(add, 2), 42);
    EXPECT_EQ(lua_gettop(_luaState), 0);

    // A released id calls nothing, still empties the stack.
    _stack->removeScriptHandler(add);
    _stack->pushInt(1);
    _stack->pushInt(2);
    EXPECT_EQ(_stack->executeFunctionByHandler(add, 2), 0);
    EXPECT_EQ(lua_gettop(_luaState), 0);
    EXPECT_FALSE(_stack->pushFunctionByHandler(add));
    EXPECT_EQ(lua_gettop(_luaState), 0);
}

TEST_F(LuaStackTest, ReallocatedHandlerOutlivesTheOriginal) {
    _stack->executeString("function one() return 1 end");
    const int first = handlerFor("one");
    const int second = _stack->reallocateScriptHandler(first);
    EXPECT_GT(second, first);
    _stack->clean();
    _stack->removeScriptHandler(first);
    EXPECT_EQ(_stack->executeFunctionByHandler(second, 0), 1);
    EXPECT_EQ(_stack->reallocateScriptHandler(first), -1);
    _stack->clean();
}

TEST_F(LuaStackTest, ReaderVariantHandsOverResults) {
    _stack->executeString("function pair(n) return n, n * 2 end\nfunction fail() error('x') end");
    _stack->pushInt(21);
    int seen = 0;
    EXPECT_TRUE(_stack->executeFunction(handlerFor("pair"), 1, 2, [&](lua_State* L, int n) {
        EXPECT_EQ(n, 2);
        seen = static_cast<int>(lua_tointeger(L, -2) + lua_tointeger(L, -1));
        lua_pop(L, n);
    }));
    EXPECT_EQ(seen, 63);
    EXPECT_EQ(lua_gettop(_luaState), 0);
    EXPECT_FALSE(_stack->executeFunction(handlerFor("fail"), 0, 1, nullptr));
    EXPECT_EQ(lua_gettop(_luaState), 0);
    EXPECT_TRUE(_stack->executeFunction(99999, 0, 1, nullptr)); // no function: nothing called
}

class Probe : public gx::Ref {};

// Results are taken from the last: strings, booleans and numbers boxed, script objects as
// their engine objects, anything else skipped.
TEST_F(LuaStackTest, ReturnArrayVariantBoxesResultsLastFirst) {
    auto* probe = new Probe();
    _stack->pushObject(probe, "gx.Ref");
    ASSERT_TRUE(lua_isuserdata(_luaState, -1));
    lua_setglobal(_luaState, "probe");
    _stack->executeString("function __G__TRACKBACK__(m) return m end\n"
                          "function many(n) return n, 'two', true, probe, {}, io.stdout, nil end\n"
                          "function fail() error('x') end");
    gx::__Array* array = gx::__Array::create();
    _stack->pushInt(7); // lies below the call and stays
    _stack->pushInt(1);
    EXPECT_EQ(_stack->executeFunctionReturnArray(handlerFor("many"), 1, 7, *array), 1);
    ASSERT_EQ(array->count(), 4);
    EXPECT_EQ(array->getObjectAtIndex(0), probe);
    EXPECT_TRUE(dynamic_cast<gx::__Bool*>(array->getObjectAtIndex(1))->getValue());
    EXPECT_EQ(dynamic_cast<gx::__String*>(array->getObjectAtIndex(2))->_string, "two");
    EXPECT_EQ(dynamic_cast<gx::__Double*>(array->getObjectAtIndex(3))->getValue(), 1.0);
    EXPECT_EQ(lua_gettop(_luaState), 1); // the argument is consumed, no slot is left behind
    EXPECT_EQ(lua_tointeger(_luaState, 1), 7);

    // A failing call and a call that wants no result answer 0 and add nothing.
    EXPECT_EQ(_stack->executeFunctionReturnArray(handlerFor("fail"), 0, 1, *array), 0);
    _stack->pushInt(1);
    EXPECT_EQ(_stack->executeFunctionReturnArray(handlerFor("many"), 1, 0, *array), 0);
    EXPECT_EQ(array->count(), 4);
    EXPECT_EQ(lua_gettop(_luaState), 1);
    // No function under the id: nothing is called and the arguments stay.
    _stack->pushInt(2);
    EXPECT_EQ(_stack->executeFunctionReturnArray(99999, 1, 1, *array), 1);
    EXPECT_EQ(lua_gettop(_luaState), 2);
    _stack->clean();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(probe->getReferenceCount(), 1u);
    _stack->removeScriptObjectByObject(probe);
    probe->release();
}

int callAssert(lua_State*) {
    gx::LuaEngine::getInstance()->getLuaStack()->handleAssert(nullptr);
    return 0;
}

TEST_F(LuaStackTest, AssertRaisesOnlyInsideAScriptCall) {
    EXPECT_FALSE(_stack->handleAssert("outside"));
    gx::LuaBinding::push(_luaState, callAssert, "callAssert");
    lua_setglobal(_luaState, "callAssert");
    _stack->executeString("function __G__TRACKBACK__(m) LuaLog(m) end");
    EXPECT_EQ(_stack->executeString("callAssert() return 1"), 0);
    EXPECT_TRUE(logged("[lua-log] ASSERT FAILED ON LUA EXECUTE: unknown"));
}

std::string& loaderTrace() {
    static std::string trace;
    return trace;
}
int firstLoader(lua_State*) {
    loaderTrace() += "first ";
    return 0;
}
int secondLoader(lua_State*) {
    loaderTrace() += "second ";
    return 0;
}

TEST_F(LuaStackTest, SearchPathsAndLoaders) {
    _stack->executeString("package.path = './?.lua'");
    _stack->addSearchPath("scripts");
    lua_getglobal(_luaState, "package");
    lua_getfield(_luaState, -1, "path");
    EXPECT_STREQ(lua_tostring(_luaState, -1), "./?.lua;scripts/?.lua");
    lua_pop(_luaState, 2);

    // loader_gx sits at 2 after init; each new loader goes in front of the earlier ones.
    _stack->addLuaLoader(firstLoader);
    _stack->addLuaLoader(secondLoader);
    loaderTrace().clear();
    _stack->executeString("function __G__TRACKBACK__(m) LuaLog(m) end");
    _stack->executeString("require('no.such.module')");
    EXPECT_EQ(loaderTrace(), "second first ");
    ASSERT_FALSE(loggedLines().empty());
    EXPECT_NE(loggedLines().back().find("module 'no.such.module' not found"), std::string::npos);
}

TEST_F(LuaStackTest, RequireFindsModulesThroughTheFileLayer) {
    writeFile("game/pkg/mod.lua", "LuaLog('loaded') return { value = 5 }");
    gx::FileUtils::getInstance()->addSearchPath(_dir + "/game/");
    EXPECT_EQ(_stack->executeString("return require('pkg.mod').value"), 5);
    EXPECT_EQ(_stack->executeString("return require('pkg.mod').value"), 5);
    EXPECT_EQ(std::count(loggedLines().begin(), loggedLines().end(), "[lua-log] loaded"), 1);

    EXPECT_EQ(_stack->reload("pkg.mod"), 0);
    EXPECT_EQ(std::count(loggedLines().begin(), loggedLines().end(), "[lua-log] loaded"), 2);
    EXPECT_EQ(_stack->reload(""), 1);
    EXPECT_EQ(_stack->reload(nullptr), 1);

    // A module that does not compile names itself in the error.
    writeFile("game/bad.lua", "return (");
    _stack->executeString("function __G__TRACKBACK__(m) LuaLog(m) end");
    EXPECT_EQ(_stack->executeString("require('bad') return 1"), 0);
    ASSERT_FALSE(loggedLines().empty());
    EXPECT_NE(loggedLines().back().find("[loader_gx] error loading module bad from file bad.lua :"),
              std::string::npos);
    _stack->clean();
}

TEST_F(LuaStackTest, CipheredChunksLoadThroughKeyAndSign) {
    // Without a key a signed chunk is just bytes that do not compile.
    const std::string garbage = "SIGNxxxx";
    EXPECT_NE(_stack->luaLoadBuffer(_luaState, garbage.data(), static_cast<int>(garbage.size()), "c"), 0);
    _stack->clean();

    _stack->setXXTEAKeyAndSign("key", 3, "SIGN", 4);
    // A body that does not decipher loads nothing.
    EXPECT_NE(_stack->luaLoadBuffer(_luaState, garbage.data(), static_cast<int>(garbage.size()), "c"), 0);
    _stack->clean();
    // Unsigned chunks still load as stored.
    const std::string plain = "return 8";
    ASSERT_EQ(_stack->luaLoadBuffer(_luaState, plain.data(), static_cast<int>(plain.size()), "p"), 0);
    EXPECT_EQ(_stack->executeFunction(0), 8);
    _stack->cleanupXXTEAKeyAndSign();
}

TEST_F(LuaStackTest, ObjectsPushedAsMostDerivedTypeAndCutLooseOnRemoval) {
    tolua_usertype(_luaState, "gx.Ref");
    tolua_usertype(_luaState, "gx.Probe");
    gx::scriptTypeByEngineType[typeid(Probe).name()] = "gx.Probe";
    Probe probe;
    _stack->pushObject(&probe, "gx.Ref");
    ASSERT_TRUE(lua_isuserdata(_luaState, -1));
    ASSERT_TRUE(lua_getmetatable(_luaState, -1));
    luaL_getmetatable(_luaState, "gx.Probe");
    EXPECT_TRUE(lua_rawequal(_luaState, -1, -2));
    lua_pop(_luaState, 2);
    lua_setglobal(_luaState, "kept");
    EXPECT_EQ(probe._luaID, static_cast<std::int64_t>(probe._ID));

    // Pushed again: the same script object.
    _stack->pushObject(&probe, "gx.Ref");
    lua_getglobal(_luaState, "kept");
    EXPECT_TRUE(lua_rawequal(_luaState, -1, -2));
    _stack->clean();

    EXPECT_EQ(_stack->removeScriptObjectByObject(&probe), 0);
    lua_getglobal(_luaState, "kept");
    EXPECT_EQ(*static_cast<void**>(lua_touserdata(_luaState, -1)), nullptr);
    _stack->clean();
    EXPECT_EQ(_stack->removeScriptObjectByObject(&probe), -2); // already forgotten

    // A type with no script class arrives as nil and keeps the argument count.
    Probe other;
    gx::scriptTypeByEngineType.clear();
    _stack->pushObject(&other, "gx.Unknown");
    EXPECT_EQ(lua_gettop(_luaState), 1);
    EXPECT_TRUE(lua_isnil(_luaState, -1));
    _stack->clean();
    EXPECT_EQ(_stack->removeScriptObjectByObject(&other), -3);
}

} // namespace
} // namespace gxtest
