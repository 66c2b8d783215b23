#pragma once

struct lua_State;

namespace gx {

// The one setBlendFunc binding of the drawing classes that also takes the two factors as
// numbers: with exactly two arguments it sets (source, destination); any other count goes
// on to the function the class had before (the generated one, taking a blend-function
// table).
class LuaBlendFuncBinding {
public:
    // Installs it in the class table of the script type, keeping the class's function;
    // false for a class it does not serve or one not registered.
    static bool install(lua_State* L, const char* scriptType);
};

} // namespace gx
