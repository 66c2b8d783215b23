#pragma once

struct lua_State;

namespace gx {

// Screen capture and node search in the "gx" table "utils", and the global matrix
// functions ("mat4_multiply", "vec3_cross", ...). Matrices cross as arrays of 16 numbers
// in storage order, vectors as tables {x, y, z} (and w). A wrong count or a value that
// does not convert gives no result, never an error.
class LuaUtilityBindings {
public:
    static void registerUtilsBindings(lua_State* L);
    static void registerMat4Bindings(lua_State* L);
};

} // namespace gx
