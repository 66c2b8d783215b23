#pragma once

struct lua_State;

namespace gx {

// The setters of one held object that refuse an object holding their receiver (a loop that
// would never be freed, or be walked without end): from a script the refusal is an error
// naming the call (setRefusingCycle). The node's, the clipping node's, the grid's and the
// repeats' are with their classes' other functions.
class LuaCycleSetterBindings {
public:
    // Into the generated gx class tables.
    static void registerFunctions(lua_State* L);
    // Into the gxui class tables, once they are made.
    static void registerUiFunctions(lua_State* L);
};

} // namespace gx
