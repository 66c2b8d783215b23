#pragma once

struct lua_State;

namespace gx {

// The script class "gx.Ray": picking rays that scripts create and own. Vectors cross as
// tables {x, y, z}, matrices as arrays of 16 numbers.
class LuaRayBinding {
public:
    static void registerClass(lua_State* L);
};

} // namespace gx
