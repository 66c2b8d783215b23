#pragma once

#include <cstddef>

struct lua_State;

// A script module built into the program: its module name and source bytes.
struct EmbeddedScript {
    const char* module; // null ends a table
    const char* source;
    std::size_t size;
};

// LuaSocket's own script modules ("socket", "mime", "ltn12", "socket.http" and the rest),
// taken from the build machine's LuaSocket when the program is built.
extern const EmbeddedScript kLuaSocketScripts[];

// Puts a loader for each of LuaSocket's script modules into "package.preload", so require
// finds them whatever the machine's Lua path holds. The stack is left as it was.
void preloadLuaSocketScripts(lua_State* L);
