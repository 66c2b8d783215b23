#pragma once

struct lua_State;

namespace gx {

// The object library's escape hatches as scripts may use them. "tolua.cast" gives a value
// as a class it really is (one it derives from, or, for an engine object, the nearest class
// of the object that scripts know and that class's bases) and raises an error for any other
// class, since every binding trusts a value's class. "tolua.takeownership" and "tolua.releaseownership" raise
// an error for every live object: an engine object lives by its reference count (a script retains and
// releases it), and any other value is freed by its owner, the engine or the script value
// that made it.
class LuaToluaBindings {
public:
    // Over the object library's own functions in the global table "tolua".
    static void registerFunctions(lua_State* L);
};

} // namespace gx
