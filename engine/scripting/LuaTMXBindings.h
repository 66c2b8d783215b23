#pragma once

struct lua_State;

namespace gx {

// The hand-written tile map functions: a layer's gid with its flip flags, a layer's cells
// from one table, a layer's size (an error where the layer refuses it) and a tile's
// properties as a script value.
class LuaTMXBindings {
public:
    // Into the generated "gx.TMXLayer" and "gx.TMXTiledMap" class tables; skipped where
    // there is none.
    static void registerFunctions(lua_State* L);
    // Into "gxexp.TMXLayer", once the experimental module is registered.
    static void registerExperimentalFunctions(lua_State* L);
};

} // namespace gx
