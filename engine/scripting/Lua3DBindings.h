#pragma once

struct lua_State;

namespace gx {

// The hand-written functions of the 3D classes: the model reader's triangle list and the
// script-owned oriented boxes.
class Lua3DBindings {
public:
    // Into the generated "gx.Bundle3D" class table (skipped where there is none), and the
    // "gx.OBB" class.
    static void registerFunctions(lua_State* L);
};

} // namespace gx
