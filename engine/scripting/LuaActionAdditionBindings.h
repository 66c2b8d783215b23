#pragma once

struct lua_State;

namespace gx {

// Action operations the generated bindings cannot express: a camera action's reverse as
// its most derived type, the orbit camera's spherical position as three results, and the
// float ramp whose steps call a script function.
class LuaActionAdditionBindings {
public:
    // Into the generated class tables; a class without one is skipped.
    static void registerFunctions(lua_State* L);
};

} // namespace gx
