#pragma once

struct lua_State;

namespace gx {

// The hand-written script functions of "gx.Console": sleeping, writing to a client's socket
// and adding a command whose script function runs on the main thread.
class LuaConsoleBinding {
public:
    // Into the generated class table; skipped when there is none.
    static void registerFunctions(lua_State* L);
};

} // namespace gx
