/*
 * Runs Lua snippets against the script table of ScriptHandlerMgr and checks the outcome through
 * the native singleton. The fixture publishes one engine object as the global probe, and errorOf
 * turns a snippet into its error text, so an empty result means success. A snippet that sets the
 * global mgr must run before the snippets that use it, because globals outlive the stack cleaning
 * in errorOf. The manager is a singleton shared by the tests, so handlers left on the probe are
 * removed before the fixture goes down.
 */
#include <tolua++.h>

#include "ScriptingTestSupport.h"
#include "scripting/ScriptHandlerMgr.h"

namespace gxtest {
namespace {

using HandlerType = gx::ScriptHandlerMgr::HandlerType;

class HandlerProbe : public gx::Ref {};

class ScriptHandlerMgrTest : public ScriptingTest {
protected:
    void SetUp() override {
        ScriptingTest::SetUp();
        tolua_usertype(_luaState, "gx.Ref");
        _stack->pushObject(&_probe, "gx.Ref");
        lua_setglobal(_luaState, "probe");
    }
    void TearDown() override {
        // The manager looks handlers up by object, and a later fixture could be built at the same
        // address and inherit them. This runs while the script state is still up, since releasing
        // a handler reaches into it.
        gx::ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(&_probe);
        ScriptingTest::TearDown();
    }

    // The message of running the code, empty on success. Misuse is called through pcall
    // directly, so no script position is put in front of the text.
    std::string errorOf(const std::string& code) {
        if (luaL_dostring(_luaState, code.c_str()) != 0) {
            std::string text = lua_tostring(_luaState, -1);
            _stack->clean();
            return text;
        }
        // A failed pcall leaves false in slot 1 and the message in slot 2. A successful one leaves
        // true, and a snippet without a return leaves nothing, so both give an empty text. The
        // fixed slots need an empty stack on entry.
        std::string text =
            lua_gettop(_luaState) >= 2 && !lua_toboolean(_luaState, 1) ? lua_tostring(_luaState, 2) : "";
        _stack->clean();
        return text;
    }

    HandlerProbe _probe;
};

TEST_F(ScriptHandlerMgrTest, ScriptTableAttachesAndReleasesHandlers) {
    auto* mgr = gx::ScriptHandlerMgr::getInstance();
    ASSERT_EQ(errorOf("mgr = ScriptHandlerMgr:getInstance()\n"
                      "last = mgr:registerScriptHandler(probe, function() return 11 end, 5.9)"),
              "");
    const int handler = mgr->getObjectHandler(&_probe, HandlerType::KEYPAD); // 5.9 truncated
    ASSERT_GT(handler, 0);
    EXPECT_EQ(_stack->executeFunctionByHandler(handler, 0), 11);
    EXPECT_EQ(_stack->executeString("return last"), 5); // the topmost argument comes back

    ASSERT_EQ(errorOf("mgr:unregisterScriptHandler(probe, 5)"), "");
    EXPECT_EQ(mgr->getObjectHandler(&_probe, HandlerType::KEYPAD), 0);
    EXPECT_FALSE(_stack->pushFunctionByHandler(handler)); // the function was released

    ASSERT_EQ(errorOf("mgr:registerScriptHandler(probe, function() end, 0)\n"
                      "mgr:registerScriptHandler(probe, function() end, 4)\n"
                      "mgr:removeObjectAllHandlers(probe)"),
              "");
    EXPECT_EQ(mgr->getObjectHandler(&_probe, HandlerType::NODE), 0);
    EXPECT_EQ(mgr->getObjectHandler(&_probe, HandlerType::TOUCHES), 0);
}

TEST_F(ScriptHandlerMgrTest, MisuseRaisesTheTableTexts) {
    struct Case {
        const char* code;
        const char* text;
    };
    // In the method rows the first half of a text counts self and the second half does not: the 5
    // passed as the function sits in slot 3, so it is argument #3 and then argument 2.
    const Case cases[] = {
        {"return pcall(ScriptHandlerMgr.getInstance, 5)",
         "error in function 'getInstance'.\n     argument #1 is 'number'; 'ScriptHandlerMgr' "
         "expected.\nScriptHandlerMgr:getInstance got no arguments"},
        {"return pcall(mgr.registerScriptHandler, mgr, probe, 5, 0)",
         "error in function 'registerScriptHandler'.\n     argument #3 is 'number'; '[not function]' "
         "expected.\nScriptHandlerMgr:registerScriptHandler argument 2 expected [not function], got number"},
        {"return pcall(mgr.registerScriptHandler, mgr, probe, print, 0, 1)",
         "error in function 'registerScriptHandler'.\n     argument #5 is 'number'; '[no object]' "
         "expected.\nScriptHandlerMgr:registerScriptHandler argument 4 expected no more arguments, got "
         "number"},
        {"return pcall(mgr.unregisterScriptHandler, mgr, {}, 0)",
         "error in function 'unregisterScriptHandler'.\n     argument #2 is 'table'; 'gx.Ref' "
         "expected.\nScriptHandlerMgr:unregisterScriptHandler argument 1 expected gx.Ref, got table"},
        {"return pcall(mgr.removeObjectAllHandlers, mgr)",
         "error in function 'removeObjectAllHandlers'.\n     argument #2 is '[no object]'; 'gx.Ref' "
         "expected.\nScriptHandlerMgr:removeObjectAllHandlers argument 1 expected gx.Ref, got nothing"},
    };
    ASSERT_EQ(errorOf("mgr = ScriptHandlerMgr:getInstance()"), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(errorOf(c.code), c.text);
    }

    // A self whose engine object is gone.
    luaL_dostring(_luaState, "return mgr");
    *static_cast<void**>(lua_touserdata(_luaState, -1)) = nullptr;
    // The global mgr still names the emptied userdata, so cleaning the stack does not undo the
    // change for the three calls below. Its metatable is as before, so the type check passes and
    // the null pointer is what raises the error.
    _stack->clean();
    EXPECT_EQ(errorOf("return pcall(mgr.registerScriptHandler, mgr, probe, print, 0)"),
              "invalid 'scriptHanlderMgr' in function 'tolua_gx_ScriptHandlerMgr_registerScriptHandler00'\n");
    EXPECT_EQ(
        errorOf("return pcall(mgr.unregisterScriptHandler, mgr, probe, 0)"),
        "invalid 'scriptHanlderMgr' in function 'tolua_gx_ScriptHandlerMgr_unregisterScriptHandler00'\n");
    EXPECT_EQ(
        errorOf("return pcall(mgr.removeObjectAllHandlers, mgr, probe)"),
        "invalid 'scriptHanlderMgr' in function 'tolua_gx_ScriptHandlerMgr_removeObjectAllHandlers00'\n");
}

TEST_F(ScriptHandlerMgrTest, CustomTypesNeverReuseABuiltInType) {
    auto* mgr = gx::ScriptHandlerMgr::getInstance();
    _stack->executeString("function f() end");
    // Counting on from the last pair's type would hand out 5, the keypad type.
    mgr->registerScriptHandler(&_probe, handlerFor("f"), HandlerType::TOUCHES);
    EXPECT_EQ(static_cast<int>(mgr->addCustomHandler(&_probe, handlerFor("f"))), 10000);
    EXPECT_EQ(static_cast<int>(mgr->addCustomHandler(&_probe, handlerFor("f"))), 10001);
    mgr->registerScriptHandler(&_probe, handlerFor("f"), HandlerType::NODE);
    EXPECT_EQ(static_cast<int>(mgr->addCustomHandler(&_probe, handlerFor("f"))), 10002);
    EXPECT_EQ(mgr->getObjectHandler(&_probe, HandlerType::KEYPAD), 0);
}

TEST_F(ScriptHandlerMgrTest, HandlerIdsContinueAcrossANewState) {
    const int before = handlerFor("print");
    delete _engine;
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    // The fixture's three pointers are refreshed together, because the old stack and Lua state
    // went with the deleted engine and the lines below need the new ones.
    _engine = gx::LuaEngine::getInstance();
    _stack = _engine->getLuaStack();
    _luaState = _stack->getLuaState();
    // An id kept from the old state must not name a function in the new one, so numbering goes on:
    // if before is 7, this is 8.
    EXPECT_EQ(handlerFor("print"), before + 1);
    // The old state's objects are unknown to the new one.
    _probe._luaID = 0;
}

TEST_F(ScriptHandlerMgrTest, RemovingACollectedScriptObjectStillForgetsIt) {
    // Drop every script reference to the object, its root included, and collect it.
    _stack->executeString("probe = nil");
    // This registry table holds a strong reference under the object's address. While it stands,
    // the collection below cannot free the userdata, even with the global gone.
    lua_pushstring(_luaState, "tolua_value_root");
    lua_rawget(_luaState, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(_luaState, &_probe);
    lua_pushnil(_luaState);
    lua_rawset(_luaState, -3);
    _stack->clean();
    lua_gc(_luaState, LUA_GCCOLLECT, 0);

    EXPECT_EQ(_stack->removeScriptObjectByObject(&_probe), -3);
    EXPECT_EQ(_stack->removeScriptObjectByObject(&_probe), -2); // both entries went
    EXPECT_EQ(lua_gettop(_luaState), 0);
}

} // namespace
} // namespace gxtest
