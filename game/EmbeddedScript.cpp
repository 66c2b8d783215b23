/*
 * Serves the embedded LuaSocket modules to require: one shared loader is entered in
 * package.preload under each module name and finds its source by that name when called. The
 * package library must be open in the state first.
 */
#include "game/EmbeddedScript.h"

#include <cstring>
#include <string>

#include <lua.hpp>

#include "scripting/LuaBinding.h"

namespace {

// require's loader: runs the module's chunk with the module name, as a file loader would.
int loadEmbedded(lua_State* L) {
    const char* module = luaL_checkstring(L, 1);
    for (const EmbeddedScript* script = kLuaSocketScripts; script->module; ++script) {
        if (std::strcmp(script->module, module) != 0)
            continue;
        // The leading "=" makes Lua show the module name as it stands in error messages and
        // tracebacks.
        const std::string chunkName = std::string("=") + module;
        if (luaL_loadbuffer(L, script->source, script->size, chunkName.c_str()) != 0)
            return lua_error(L);
        lua_pushstring(L, module);
        lua_call(L, 1, 1);
        return 1;
    }
    return luaL_error(L, "no built-in module '%s'", module);
}

} // namespace

void preloadLuaSocketScripts(lua_State* L) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    for (const EmbeddedScript* script = kLuaSocketScripts; script->module; ++script) {
        gx::LuaBinding::push(L, loadEmbedded, script->module);
        lua_setfield(L, -2, script->module);
    }
    lua_pop(L, 2);
}
