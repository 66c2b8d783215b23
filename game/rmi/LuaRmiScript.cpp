/*
 * Carries handler calls and error reports from the native RMI code into Lua. Each entry point asks
 * for the script stack afresh and does nothing when no script engine runs. Functions and arguments
 * are pushed first, then run through the engine's stack object.
 */
#include "game/rmi/LuaRmiScript.h"

#include <lua.hpp>

#include "base/Log.h"
#include "scripting/LuaEngine.h"

gx::LuaStack* LuaRmiScript::stack() {
    if (!gx::LuaEngine::hasInstance())
        return nullptr;
    return gx::LuaEngine::getInstance()->getLuaStack();
}

void LuaRmiScript::call(int handler, int argumentCount) {
    gx::LuaStack* luaStack = stack();
    if (luaStack == nullptr)
        return;
    // The caller's arguments are already pushed, so the stack is emptied even though nothing is
    // called.
    if (handler == 0) {
        luaStack->clean();
        return;
    }
    luaStack->executeFunctionByHandler(handler, argumentCount);
}

void LuaRmiScript::releaseHandler(int handler) {
    if (handler == 0 || !gx::LuaEngine::hasInstance())
        return;
    gx::LuaEngine::getInstance()->removeScriptHandler(handler);
}

void LuaRmiScript::raiseError(int code, const std::string& text) {
    gx::LuaStack* luaStack = stack();
    if (luaStack == nullptr)
        return;
    // The base library's error at level 0: the value reaches the error handler as it stands.
    // No native function sits between: a script error must never cross a C++ handler.
    lua_State* L = luaStack->getLuaState();
    lua_getglobal(L, "error");
    lua_pushfstring(L, "code:%d what:", code);
    lua_pushlstring(L, text.data(), text.size());
    // Joins both pieces into one value: code 5 with text "lost" raises "code:5 what:lost".
    lua_concat(L, 2);
    lua_pushinteger(L, 0);
    luaStack->executeFunction(2);
}

void LuaRmiScript::invokeError() {
    gx::LuaStack* luaStack = stack();
    if (luaStack == nullptr)
        return;
    lua_State* L = luaStack->getLuaState();
    lua_getglobal(L, "SessionManager");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        gx::log("RMI call not sent: no SessionManager to tell");
        return;
    }
    lua_getfield(L, -1, "invokeError");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 2);
        gx::log("RMI call not sent: SessionManager has no invokeError");
        return;
    }
    // Turns table, function into function, table: the table becomes the self argument, the one
    // argument counted in the call.
    lua_insert(L, -2);
    luaStack->executeFunction(1);
}
