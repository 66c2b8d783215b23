#pragma once

#include <string>

#include <lua.hpp>

namespace testsupport {

// Runs a chunk; the error it raises, or empty when none. The stack is emptied after an error.
inline std::string luaChunkError(lua_State* L, const std::string& code) {
    if (luaL_dostring(L, code.c_str()) == 0)
        return "";
    std::string message = lua_tostring(L, -1);
    lua_settop(L, 0);
    return message;
}

} // namespace testsupport
