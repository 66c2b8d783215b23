#include <stdexcept>
#include <string>

#include <tolua++.h>

#include "2d/Node.h"
#include "ScriptingTestSupport.h"
#include "engine/director/DirectorTestSupport.h"
#include "scripting/LuaBinding.h"
#include "support/GLContext.h"

namespace gxtest {
namespace {

using gx::LuaBinding;
using gx::LuaCountText;
using gx::LuaFunction;

struct OwnFailure {
    const char* text;
};

int throwsStd(lua_State*) {
    throw std::runtime_error("disk on fire");
}
int throwsOwn(lua_State*) {
    throw OwnFailure{"code:7 what:refused"};
}
int raisesScriptError(lua_State* L) {
    return luaL_error(L, "plain script error %d", 5);
}
int answersArgumentCount(lua_State* L) {
    lua_pushinteger(L, lua_gettop(L));
    return 1;
}
// Calls back into the script: a script error inside must not disturb the outer guard.
int callsBack(lua_State* L) {
    lua_getglobal(L, "inner");
    const int status = lua_pcall(L, 0, 1, 0);
    lua_pushboolean(L, status != 0);
    return 2;
}

bool translateOwn(std::string& message) {
    try {
        throw;
    } catch (const OwnFailure& failure) {
        message = failure.text;
        return true;
    } catch (...) {
        return false;
    }
}

// Scripts call the function under test and keep the pcall message in "message".
class LuaBindingTest : public ScriptingTest {
protected:
    // Some cases make scenes and layers, whose programs are built in the current context.
    void SetUp() override {
        ASSERT_TRUE(testsupport::GLContext::instance().makeCurrent())
            << testsupport::GLContext::instance().reason();
        ScriptingTest::SetUp();
    }
    void TearDown() override {
        LuaBinding::setExceptionTranslator(nullptr);
        ScriptingTest::TearDown();
    }

    void define(const LuaFunction& function) {
        LuaBinding::push(_luaState, function);
        lua_setglobal(_luaState, "f");
    }

    // The error text of calling f with the script arguments, empty when it succeeded.
    std::string errorOf(const std::string& arguments) {
        const std::string code = "local ok, m = pcall(f" + (arguments.empty() ? "" : ", " + arguments) +
                                 ") message = ok and '' or m";
        EXPECT_EQ(luaL_dostring(_luaState, code.c_str()), 0);
        lua_getglobal(_luaState, "message");
        std::string text = lua_tostring(_luaState, -1) ? lua_tostring(_luaState, -1) : "<not a string>";
        lua_pop(_luaState, 1);
        return text;
    }
};

TEST_F(LuaBindingTest, NativeExceptionsBecomeScriptErrors) {
    define(LuaFunction("throwsStd", throwsStd));
    EXPECT_EQ(errorOf(""), "exception in function 'throwsStd': disk on fire");
    EXPECT_EQ(lua_gettop(_luaState), 0);

    // A type the engine does not know: a generic text, unless a translator claims it.
    define(LuaFunction("throwsOwn", throwsOwn));
    EXPECT_EQ(errorOf(""), "unknown exception in function 'throwsOwn'");
    LuaBinding::setExceptionTranslator(translateOwn);
    EXPECT_EQ(errorOf(""), "exception in function 'throwsOwn': code:7 what:refused");

    // The message handler of a protected call made by the stack sees it too.
    _stack->executeString("function __G__TRACKBACK__(m) LuaLog('TB', m) end");
    EXPECT_EQ(_stack->executeString("f() return 1"), 0);
    EXPECT_TRUE(logged("[lua-log] TB exception in function 'throwsOwn': code:7 what:refused"));
}

TEST_F(LuaBindingTest, ScriptErrorsPassThroughUnchanged) {
    define(LuaFunction("raises", raisesScriptError));
    EXPECT_EQ(errorOf(""), "plain script error 5");

    luaL_dostring(_luaState, "function inner() error('inner failed', 0) end");
    define(LuaFunction("callsBack", callsBack));
    ASSERT_EQ(luaL_dostring(_luaState, "m, failed = f()"), 0);
    lua_getglobal(_luaState, "m");
    EXPECT_STREQ(lua_tostring(_luaState, -1), "inner failed");
    lua_getglobal(_luaState, "failed");
    EXPECT_TRUE(lua_toboolean(_luaState, -1));
    _stack->clean();
}

TEST_F(LuaBindingTest, WrongCountsRaiseTheirTexts) {
    struct Case {
        LuaCountText form;
        const char* text;
    };
    const Case cases[] = {
        {LuaCountText::N1, "gx.Node:setTag has wrong number of arguments: 2, was expecting 1\n"},
        {LuaCountText::N2, "gx.Node:setTag has wrong number of arguments: 2, was expecting 1 \n"},
        {LuaCountText::N3, "gx.Node:setTag has wrong number of arguments: 2, was expecting 1\n "},
        {LuaCountText::N4, "gx.Node:setTag has wrong number of arguments: 2, was expecting 1"},
        {LuaCountText::N5, " gx.Node:setTag has wrong number of arguments: 2, was expecting 1\n"},
        {LuaCountText::N6, "gx.Node:setTag wrong number of arguments: 2, was expecting 1\n"},
        {LuaCountText::Silent, ""}, // no result, no error
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A static call: the class table at 1 is not an argument.
        define(LuaFunction("setTag", answersArgumentCount).onTable().count(1, "gx.Node:setTag", c.form));
        EXPECT_EQ(errorOf("{}, 1, 2"), c.text);
        EXPECT_EQ(errorOf("{}, 1"), "");
    }

    // Several accepted counts; the text names the one given.
    define(LuaFunction("add", answersArgumentCount).counts(0b1010, 3, "gx.Menu:add"));
    EXPECT_EQ(errorOf("1, 2, 3"), "");
    EXPECT_EQ(errorOf("1"), "");
    EXPECT_EQ(errorOf("1, 2"), "gx.Menu:add has wrong number of arguments: 2, was expecting 3\n");
    EXPECT_EQ(errorOf(""), "gx.Menu:add has wrong number of arguments: 0, was expecting 3\n");
}

TEST_F(LuaBindingTest, MissingOrDeadObjectRaisesItsTextBeforeTheCount) {
    tolua_usertype(_luaState, "gx.Probe");
    int alive = 0;
    tolua_pushusertype(_luaState, &alive, "gx.Probe");
    lua_setglobal(_luaState, "live");
    luaL_dostring(_luaState, "dead = newproxy(true)");

    define(LuaFunction("setTag", answersArgumentCount)
               .object("cobj", "lua_gx_Node_setTag")
               .count(1, "gx.Node:setTag"));
    EXPECT_EQ(errorOf("live, 3"), "");
    EXPECT_EQ(errorOf("nil, 3"),
              "invalid 'cobj' in function 'lua_gx_Node_setTag': gx.Node:setTag called on nil, not a gx.Node "
              "(call it with ':') ([string \"local ok, m = pcall(f, nil, 3) message = ok a...\"]:1)");
    EXPECT_EQ(errorOf("42"),
              "invalid 'cobj' in function 'lua_gx_Node_setTag': gx.Node:setTag called on number, not a "
              "gx.Node (call it with ':') ([string \"local ok, m = pcall(f, 42) message = ok and '...\"]:1)");
    EXPECT_EQ(errorOf("dead"),
              "invalid 'cobj' in function 'lua_gx_Node_setTag': gx.Node:setTag called on userdata, not a "
              "gx.Node ([string \"local ok, m = pcall(f, dead) message = ok and...\"]:1)");
    EXPECT_EQ(errorOf("live"), "gx.Node:setTag has wrong number of arguments: 0, was expecting 1\n");
    // Called from script code, the count text carries the caller's position in front; the
    // object text carries it at its end.
    luaL_dostring(_luaState, "local ok, m = pcall(function()\n f(live) end) message = m");
    lua_getglobal(_luaState, "message");
    EXPECT_STREQ(lua_tostring(_luaState, -1),
                 "[string \"local ok, m = pcall(function()...\"]:2: "
                 "gx.Node:setTag has wrong number of arguments: 0, was expecting 1\n");
    _stack->clean();

    // A script object whose engine object died reads as null.
    luaL_dostring(_luaState, "return live");
    *static_cast<void**>(lua_touserdata(_luaState, -1)) = nullptr;
    _stack->clean();
    define(LuaFunction("registerScriptHandler", answersArgumentCount)
               .object("self", "tolua_gx_Node_registerScriptHandler", true));
    EXPECT_EQ(errorOf("live"),
              "invalid 'self' in function "
              "'tolua_gx_Node_registerScriptHandler'\ntolua_gx_Node_registerScriptHandler called on a freed "
              "gx.Probe, which is gone ([string \"local ok, m = pcall(f, live) message = ok and...\"]:1)");
}

TEST_F(LuaBindingTest, ClassRegistrationReplacesAndSkipsUnknownClasses) {
    tolua_usertype(_luaState, "gx.Probe");
    luaL_getmetatable(_luaState, "gx.Probe");
    luaL_dostring(_luaState, "return function() return 'generated' end");
    lua_setfield(_luaState, -2, "name");
    _stack->clean();

    const LuaFunction functions[] = {LuaFunction("name", answersArgumentCount)};
    EXPECT_TRUE(LuaBinding::registerInClass(_luaState, "gx.Probe", functions));
    EXPECT_FALSE(LuaBinding::registerInClass(_luaState, "gx.Missing", functions));
    EXPECT_EQ(lua_gettop(_luaState), 0);
    luaL_getmetatable(_luaState, "gx.Probe");
    lua_getfield(_luaState, -1, "name");
    lua_pushinteger(_luaState, 1);
    lua_pushinteger(_luaState, 2);
    lua_call(_luaState, 2, 1);
    EXPECT_EQ(lua_tointeger(_luaState, -1), 2);
    _stack->clean();
}

// The type checks remember the class tables they accepted: a remembered subclass table, more
// classes than are remembered at once, a wrong object and a dead one after them all get the
// answers of the full check, with its texts.
TEST_F(LuaBindingTest, RememberedClassTablesAnswerAsTheFullCheck) {
    run("kinds = {'Node', 'Scene', 'Layer', 'LayerColor', 'LayerGradient', 'ClippingRectangleNode', "
        "'ClippingNode', 'ProtectedNode', 'Menu', 'NodeGrid'} "
        "objects = {} for i, kind in ipairs(kinds) do objects[i] = gx[kind]:create() end "
        "action = gx.DelayTime:create(1) setPosition = gx.Node.setPosition "
        "function moveAll(round) for i, object in ipairs(objects) do setPosition(object, i, round) "
        "local x, y = object:getPosition() assert(x == i and y == round, kinds[i]) end end "
        "function addAll() local parent = gx.Node:create() "
        "for i, object in ipairs(objects) do parent:addChild(object) end parent:removeAllChildren() end "
        "function f(code) assert(loadstring(code))() end");
    gx::Node* held = gx::Node::create();
    held->retain();
    _stack->pushObject(held, "gx.Node");
    lua_setglobal(_luaState, "held");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(errorOf("[[moveAll(" + std::to_string(round) + ") addAll() setPosition(held, 1, 2)]]"), "");
        EXPECT_EQ(errorOf("[[setPosition(action, 1, 2)]]"),
                  "invalid 'cobj' in function 'lua_gx_Node_setPosition': gx.Node:setPosition called on "
                  "gx.DelayTime, not a gx.Node ([string \"setPosition(action, 1, 2)\"]:1)");
        EXPECT_EQ(
            errorOf("[[objects[1]:addChild(action)]]"),
            "error in function 'lua_gx_Node_addChild'.\n     argument #2 is 'gx.DelayTime'; 'gx.Node' "
            "expected.\ngx.Node:addChild argument 1 ('child') expected gx.Node, got gx.DelayTime ([string "
            "\"objects[1]:addChild(action)\"]:1)");
    }
    // The engine lets go of the script object: the same call on it is refused.
    _stack->removeScriptObjectByObject(held);
    EXPECT_EQ(errorOf("[[setPosition(held, 1, 2)]]"),
              "invalid 'cobj' in function 'lua_gx_Node_setPosition': gx.Node:setPosition called on a freed "
              "gx.Node, "
              "which is gone ([string \"setPosition(held, 1, 2)\"]:1)");
    held->release();
    // The menu and the clipping nodes made the Director; a later test must get a fresh one.
    destroyDirector();
}

} // namespace
} // namespace gxtest
