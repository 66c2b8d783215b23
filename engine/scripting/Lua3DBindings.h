#pragma once

struct lua_State;

namespace gx {

// The hand-written functions of the 3D classes: the model reader's triangle list.
class Lua3DBindings {
public:
    // Into the generated "gx.Bundle3D" class table; skipped where there is none.
    static void registerFunctions(lua_State* L);
};

} // namespace gx
