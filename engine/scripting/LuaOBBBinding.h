#pragma once

struct lua_State;

namespace gx {

// The script class "gx.OBB": oriented boxes that scripts create and own. Vectors cross
// as tables {x, y, z}, matrices as arrays of 16 numbers.
class LuaOBBBinding {
public:
    static void registerClass(lua_State* L);
};

} // namespace gx
