#include <typeinfo>

#include <tolua++.h>

#include "ScriptingTestSupport.h"
#include "scripting/LuaBinding.h"
#include "scripting/ScriptTypeMaps.h"

namespace gxtest {
namespace {

using LuaStackTest = ScriptingTest;

TEST_F(LuaStackTest, LogGlobalsWriteTheirLines) {
    stack_->executeString("LuaLog(nil, 1, 'x', true)");
    stack_->executeString("release_print(nil, 1, 'x')");
    EXPECT_TRUE(logged("[lua-log] nil 1 x boolean"));
    EXPECT_TRUE(logged("[LUA-print] nil\t1\tx"));

    // A tostring that answers no string is a script error, seen by the message handler.
    stack_->executeString("function __G__TRACKBACK__(m) LuaLog('trace', m) end\n"
                          "tostring = function() return {} end");
    EXPECT_EQ(stack_->executeString("release_print(1) return 5"), 0);
    ASSERT_FALSE(loggedLines().empty());
    EXPECT_NE(loggedLines().back().find("'tostring' must return a string to 'print'"), std::string::npos);
}

TEST_F(LuaStackTest, ScriptFileRunsAndPrefersCompiledName) {
    writeFile("bundle/a/b.lua", "LuaLog('source') return 3");
    EXPECT_EQ(stack_->executeScriptFile("a/b.lua"), 3);
    EXPECT_TRUE(logged("[lua-log] source"));

    writeFile("bundle/a/b.luac", "LuaLog('compiled') return 4");
    EXPECT_EQ(stack_->executeScriptFile("a/b.lua"), 4);
    EXPECT_EQ(stack_->executeScriptFile("a/b.luac"), 4);
    EXPECT_EQ(stack_->executeScriptFile("a/b"), 4);

    // x.lua.bak has neither variant: the name itself is loaded.
    writeFile("bundle/x.lua.bak", "return 6");
    EXPECT_EQ(stack_->executeScriptFile("x.lua.bak"), 6);

    EXPECT_EQ(stack_->executeScriptFile("missing.lua"), 0);
    writeFile("bundle/empty.lua", "");
    EXPECT_EQ(stack_->executeScriptFile("empty.lua"), 0);

    // A file that does not load leaves its message until the next clean.
    writeFile("bundle/broken.lua", "return (");
    EXPECT_EQ(stack_->executeScriptFile("broken.lua"), 0);
    EXPECT_EQ(lua_gettop(L_), 1);
    stack_->clean();
    EXPECT_EQ(lua_gettop(L_), 0);
}

TEST_F(LuaStackTest, ByteOrderMarkIsSkippedOnlyWhole) {
    const std::string withMark = "\xEF\xBB\xBFreturn 7";
    ASSERT_EQ(stack_->luaLoadBuffer(L_, withMark.data(), static_cast<int>(withMark.size()), "bom"), 0);
    EXPECT_EQ(stack_->executeFunction(0), 7);

    const std::string partial = "\xEF\xBBXreturn 7";
    EXPECT_NE(stack_->luaLoadBuffer(L_, partial.data(), static_cast<int>(partial.size()), "partial"), 0);
    stack_->clean();
}

TEST_F(LuaStackTest, ErrorsGoToTracebackAndAnswerZero) {
    EXPECT_EQ(stack_->executeString("error('quiet')"), 0);
    EXPECT_TRUE(loggedLines().empty()); // no handler: nothing written anywhere
    EXPECT_EQ(lua_gettop(L_), 0);

    stack_->executeString("function __G__TRACKBACK__(m) LuaLog('TB', m) end");
    EXPECT_EQ(stack_->executeString("error('boom', 0)"), 0);
    EXPECT_TRUE(logged("[lua-log] TB boom"));
    EXPECT_EQ(lua_gettop(L_), 0);

    // Code that does not load: nothing runs and the stack is as before.
    stack_->pushInt(9);
    EXPECT_EQ(stack_->executeString("return ("), 0);
    EXPECT_EQ(lua_gettop(L_), 1);
    stack_->clean();

    EXPECT_EQ(stack_->executeGlobalFunction("nothing_here"), 0);
    EXPECT_EQ(lua_gettop(L_), 0);

    // A count larger than the stack holds empties it and calls nothing.
    stack_->pushInt(1);
    EXPECT_EQ(stack_->executeFunction(3), 0);
    EXPECT_EQ(lua_gettop(L_), 0);
}

TEST_F(LuaStackTest, HandlerCallsTakeArgumentsConvertResultsAndEmptyTheStack) {
    stack_->executeString("function add(a, b) return a + b end\n"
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
        stack_->pushString("left over");
        EXPECT_EQ(stack_->executeFunctionByHandler(handler, 0), c.expected);
        EXPECT_EQ(lua_gettop(L_), 0);
    }

    stack_->pushNil(); // lies below the arguments and must go too
    stack_->pushInt(40);
    stack_->pushFloat(2.5f);
    EXPECT_EQ(stack_->executeFunctionByHandler(add, 2), 42);
    EXPECT_EQ(lua_gettop(L_), 0);

    // A released id calls nothing, still empties the stack.
    stack_->removeScriptHandler(add);
    stack_->pushInt(1);
    stack_->pushInt(2);
    EXPECT_EQ(stack_->executeFunctionByHandler(add, 2), 0);
    EXPECT_EQ(lua_gettop(L_), 0);
    EXPECT_FALSE(stack_->pushFunctionByHandler(add));
    EXPECT_EQ(lua_gettop(L_), 0);
}

TEST_F(LuaStackTest, ReallocatedHandlerOutlivesTheOriginal) {
    stack_->executeString("function one() return 1 end");
    const int first = handlerFor("one");
    const int second = stack_->reallocateScriptHandler(first);
    EXPECT_GT(second, first);
    stack_->clean();
    stack_->removeScriptHandler(first);
    EXPECT_EQ(stack_->executeFunctionByHandler(second, 0), 1);
    EXPECT_EQ(stack_->reallocateScriptHandler(first), -1);
    stack_->clean();
}

TEST_F(LuaStackTest, ReaderVariantHandsOverResults) {
    stack_->executeString("function pair(n) return n, n * 2 end\nfunction fail() error('x') end");
    stack_->pushInt(21);
    int seen = 0;
    EXPECT_TRUE(stack_->executeFunction(handlerFor("pair"), 1, 2, [&](lua_State* L, int n) {
        EXPECT_EQ(n, 2);
        seen = static_cast<int>(lua_tointeger(L, -2) + lua_tointeger(L, -1));
        lua_pop(L, n);
    }));
    EXPECT_EQ(seen, 63);
    EXPECT_EQ(lua_gettop(L_), 0);
    EXPECT_FALSE(stack_->executeFunction(handlerFor("fail"), 0, 1, nullptr));
    EXPECT_EQ(lua_gettop(L_), 0);
    EXPECT_TRUE(stack_->executeFunction(99999, 0, 1, nullptr)); // no function: nothing called
}

int callAssert(lua_State*) {
    gx::LuaEngine::getInstance()->getLuaStack()->handleAssert(nullptr);
    return 0;
}

TEST_F(LuaStackTest, AssertRaisesOnlyInsideAScriptCall) {
    EXPECT_FALSE(stack_->handleAssert("outside"));
    gx::LuaBinding::push(L_, callAssert, "callAssert");
    lua_setglobal(L_, "callAssert");
    stack_->executeString("function __G__TRACKBACK__(m) LuaLog(m) end");
    EXPECT_EQ(stack_->executeString("callAssert() return 1"), 0);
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
    stack_->executeString("package.path = './?.lua'");
    stack_->addSearchPath("scripts");
    lua_getglobal(L_, "package");
    lua_getfield(L_, -1, "path");
    EXPECT_STREQ(lua_tostring(L_, -1), "./?.lua;scripts/?.lua");
    lua_pop(L_, 2);

    // loader_gx sits at 2 after init; each new loader goes in front of the earlier ones.
    stack_->addLuaLoader(firstLoader);
    stack_->addLuaLoader(secondLoader);
    loaderTrace().clear();
    stack_->executeString("function __G__TRACKBACK__(m) LuaLog(m) end");
    stack_->executeString("require('no.such.module')");
    EXPECT_EQ(loaderTrace(), "second first ");
    ASSERT_FALSE(loggedLines().empty());
    EXPECT_NE(loggedLines().back().find("module 'no.such.module' not found"), std::string::npos);
}

TEST_F(LuaStackTest, RequireFindsModulesThroughTheFileLayer) {
    writeFile("game/pkg/mod.lua", "LuaLog('loaded') return { value = 5 }");
    gx::FileUtils::getInstance()->addSearchPath(dir_ + "/game/");
    EXPECT_EQ(stack_->executeString("return require('pkg.mod').value"), 5);
    EXPECT_EQ(stack_->executeString("return require('pkg.mod').value"), 5);
    EXPECT_EQ(std::count(loggedLines().begin(), loggedLines().end(), "[lua-log] loaded"), 1);

    EXPECT_EQ(stack_->reload("pkg.mod"), 0);
    EXPECT_EQ(std::count(loggedLines().begin(), loggedLines().end(), "[lua-log] loaded"), 2);
    EXPECT_EQ(stack_->reload(""), 1);
    EXPECT_EQ(stack_->reload(nullptr), 1);

    // A module that does not compile names itself in the error.
    writeFile("game/bad.lua", "return (");
    stack_->executeString("function __G__TRACKBACK__(m) LuaLog(m) end");
    EXPECT_EQ(stack_->executeString("require('bad') return 1"), 0);
    ASSERT_FALSE(loggedLines().empty());
    EXPECT_NE(loggedLines().back().find("[loader_gx] error loading module bad from file bad.lua :"),
              std::string::npos);
    stack_->clean();
}

TEST_F(LuaStackTest, CipheredChunksLoadThroughKeyAndSign) {
    // Without a key a signed chunk is just bytes that do not compile.
    const std::string garbage = "SIGNxxxx";
    EXPECT_NE(stack_->luaLoadBuffer(L_, garbage.data(), static_cast<int>(garbage.size()), "c"), 0);
    stack_->clean();

    stack_->setXXTEAKeyAndSign("key", 3, "SIGN", 4);
    // A body that does not decipher loads nothing.
    EXPECT_NE(stack_->luaLoadBuffer(L_, garbage.data(), static_cast<int>(garbage.size()), "c"), 0);
    stack_->clean();
    // Unsigned chunks still load as stored.
    const std::string plain = "return 8";
    ASSERT_EQ(stack_->luaLoadBuffer(L_, plain.data(), static_cast<int>(plain.size()), "p"), 0);
    EXPECT_EQ(stack_->executeFunction(0), 8);
    stack_->cleanupXXTEAKeyAndSign();
}

class Probe : public gx::Ref {};

TEST_F(LuaStackTest, ObjectsPushedAsMostDerivedTypeAndCutLooseOnRemoval) {
    tolua_usertype(L_, "gx.Ref");
    tolua_usertype(L_, "gx.Probe");
    gx::scriptTypeByEngineType[typeid(Probe).name()] = "gx.Probe";
    Probe probe;
    stack_->pushObject(&probe, "gx.Ref");
    ASSERT_TRUE(lua_isuserdata(L_, -1));
    ASSERT_TRUE(lua_getmetatable(L_, -1));
    luaL_getmetatable(L_, "gx.Probe");
    EXPECT_TRUE(lua_rawequal(L_, -1, -2));
    lua_pop(L_, 2);
    lua_setglobal(L_, "kept");
    EXPECT_EQ(probe._luaID, static_cast<int>(probe._ID));

    // Pushed again: the same script object.
    stack_->pushObject(&probe, "gx.Ref");
    lua_getglobal(L_, "kept");
    EXPECT_TRUE(lua_rawequal(L_, -1, -2));
    stack_->clean();

    EXPECT_EQ(stack_->removeScriptObjectByObject(&probe), 0);
    lua_getglobal(L_, "kept");
    EXPECT_EQ(*static_cast<void**>(lua_touserdata(L_, -1)), nullptr);
    stack_->clean();
    EXPECT_EQ(stack_->removeScriptObjectByObject(&probe), -2); // already forgotten

    // A type with no script class arrives as nil and keeps the argument count.
    Probe other;
    gx::scriptTypeByEngineType.clear();
    stack_->pushObject(&other, "gx.Unknown");
    EXPECT_EQ(lua_gettop(L_), 1);
    EXPECT_TRUE(lua_isnil(L_, -1));
    stack_->clean();
    EXPECT_EQ(stack_->removeScriptObjectByObject(&other), -3);
}

} // namespace
} // namespace gxtest
