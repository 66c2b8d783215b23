#pragma once

#include <string>

#include <lua.hpp>

namespace testsupport {

// Runs a chunk; the error it raises, or empty when none. The stack is emptied after an error.
inline std::string luaChunkError(lua_State* L, const std::string& code) {
    if (luaL_dostring(L, code.c_str()) == 0)
        return "";
    // An error value that is not a string (a table, nil) has no text of its own.
    const char* text = lua_tostring(L, -1);
    std::string message =
        text != nullptr ? text : std::string("(error object is a ") + luaL_typename(L, -1) + ")";
    lua_settop(L, 0);
    return message;
}

} // namespace testsupport
