#pragma once

struct lua_State;

namespace gx {

// The file layer and the settings store in scripts: reading a file as text or as bytes,
// one listing of a folder handed to a script function, and the one settings store.
class LuaFileBindings {
public:
    // Into the generated class tables; a class without one is skipped.
    static void registerFunctions(lua_State* L);
};

} // namespace gx
