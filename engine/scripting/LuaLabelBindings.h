#pragma once

struct lua_State;

namespace gx {

// The hand-written label functions: the two ways of creating a TrueType label, from a
// font file or from a configuration table, share one script name.
class LuaLabelBindings {
public:
    // Into the generated "gx.Label" class table; skipped when there is none.
    static void registerFunctions(lua_State* L);
};

} // namespace gx
