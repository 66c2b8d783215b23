#pragma once

struct lua_State;

namespace gx {

// "gx.Ref:retain", "release" and "autorelease" as a script may use them: a release or an
// autorelease undoes one of the retains the scripts made on that object and is refused
// with an error naming the call when none is left, so a script never frees an object that
// a parent, a cache or a collector still holds.
class LuaRefBindings {
public:
    // Over the generated functions of "gx.Ref".
    static void registerFunctions(lua_State* L);
};

} // namespace gx
