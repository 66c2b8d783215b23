/*
 * Gives tests that run Lua and draw a common base, adding a script engine and a log collector to
 * the renderer fixture. Code that must succeed goes through run; eval is for code whose results or
 * error text matter. Both empty the Lua stack after a successful chunk, and eval counts on finding
 * it empty.
 */
#pragma once

#include <string>

#include <lua.hpp>

#include "ScriptingTestSupport.h"
#include "base/ScriptEngineHolder.h"
#include "engine/renderer/RendererTestSupport.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaStack.h"

namespace gxtest {

// Scripts that draw: the Director over the shared GL context with the 2D projection, and
// a script engine installed for the nodes to call.
class GLScriptingTest : public RendererGLTest {
protected:
    void SetUp() override {
        RendererGLTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // looked for here.
        if (HasFatalFailure())
            return;
        loggedLines().clear();
        gx::setLogConsoleSink(collectLine);
        _engine = gx::LuaEngine::getInstance();
        gx::ScriptEngineHolder::getInstance()->setScriptEngine(_engine);
        L = _engine->getLuaStack()->getLuaState();
    }

    void TearDown() override {
        // Pooled objects die while the script engine is still installed.
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
        delete gx::LuaEngine::getInstance();
        gx::setLogConsoleSink(nullptr);
        RendererGLTest::TearDown();
    }

    void run(const std::string& code) {
        ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
        lua_settop(L, 0);
    }

    // The values the chunk returns, joined by spaces; "error: <text>" when it raises.
    std::string eval(const std::string& code) {
        if (luaL_dostring(L, code.c_str()) != 0) {
            std::string text = lua_tostring(L, -1);
            lua_settop(L, 0);
            // Cuts Lua's own [string "..."]:1: prefix by skipping the five characters matched;
            // errors raised on later lines keep theirs.
            const size_t position = text.find("]:1: ");
            return "error: " + (position == std::string::npos ? text : text.substr(position + 5));
        }
        std::string joined;
        for (int i = 1; i <= lua_gettop(L); ++i) {
            lua_getglobal(L, "tostring");
            // A copy goes through tostring, which also turns nil and booleans into text, where
            // lua_tostring would give a null pointer.
            lua_pushvalue(L, i);
            lua_call(L, 1, 1);
            joined += (i > 1 ? " " : "") + std::string(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_settop(L, 0);
        return joined;
    }

    bool logged(const std::string& line) const {
        for (const auto& text : loggedLines())
            if (text == line)
                return true;
        return false;
    }

    gx::LuaEngine* _engine = nullptr;
    lua_State* L = nullptr;
};

} // namespace gxtest
