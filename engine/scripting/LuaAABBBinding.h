#pragma once

struct lua_State;

namespace gx {

// The script class "gx.AABB": axis-aligned boxes that scripts create and own. Vectors
// cross as tables {x, y, z}, point lists as arrays of them, matrices as arrays of 16
// numbers.
class LuaAABBBinding {
public:
    static void registerClass(lua_State* L);
};

} // namespace gx
