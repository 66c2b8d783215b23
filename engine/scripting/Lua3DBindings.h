#pragma once

struct lua_State;

namespace gx {

// The hand-written functions of the 3D classes: the camera's unprojection, the model
// reader's triangle list, the model sprite's (LuaSprite3DBindings), the terrain's creation
// from a data table and its height query, and the script-owned boxes and rays.
class Lua3DBindings {
public:
    // Into the generated "gx.Camera", "gx.Bundle3D", "gx.Sprite3D" and "gx.Terrain" class
    // tables (skipped where there is none), and the "gx.AABB", "gx.OBB" and "gx.Ray" classes.
    static void registerFunctions(lua_State* L);
};

} // namespace gx
