#pragma once

struct lua_State;

namespace gx {

// Script functions on event listeners: creating the keyboard, touch, mouse, custom and
// acceleration listeners, attaching a function per handler type (38 to 51), and cloning
// a listener together with its functions.
class LuaEventListenerBindings {
public:
    // Into the generated class tables; a class without one is skipped.
    static void registerFunctions(lua_State* L);
    // The focus listener's create, registerScriptHandler (57) and clone; installed with
    // the widget functions.
    static void registerFocusFunctions(lua_State* L);
};

} // namespace gx
