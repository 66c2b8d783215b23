#pragma once

struct lua_State;

namespace gx {

// The hand-written action functions: composites from lists of actions, paths from
// lists of points, the script call-func action, and the reverse of grid actions.
class LuaActionBindings {
public:
    static void registerFunctions(lua_State* L);
};

} // namespace gx
