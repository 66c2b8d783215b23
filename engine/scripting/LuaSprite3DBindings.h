#pragma once

struct lua_State;

namespace gx {

// The hand-written functions of "gx.Sprite3D": the blend function from two numbers, the
// sprite's own box as a "gx.AABB" value, and asynchronous creation with a script function.
class LuaSprite3DBindings {
public:
    // Into the generated "gx.Sprite3D" class table; nothing when there is none.
    static void registerFunctions(lua_State* L);
};

} // namespace gx
