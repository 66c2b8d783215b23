#pragma once

struct lua_State;

namespace gx {

// The hand-written action constructors: composites from lists of actions, paths from
// lists of points, and the script call-func action.
class LuaActionBindings {
public:
    static void registerFunctions(lua_State* L);
};

} // namespace gx
