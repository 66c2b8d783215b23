#pragma once

struct lua_State;

namespace gx {

// The hand-written script functions of "gx.Node": the node event handler, the per-frame
// update handler, operations taking tables or several number forms, and the enumeration of
// children with a script callback. "gx.Scene" uses them too.
class LuaNodeHandlers {
public:
    // Into the generated class tables; a class without a table is skipped.
    static void registerFunctions(lua_State* L);
};

} // namespace gx
