#pragma once

struct lua_State;

namespace gx {

// The hand-written script functions of the menus: the item tap handler, the create
// functions that take variable argument lists (menu, menu items, layer multiplex) and
// the grid layouts with a variable list of counts.
class LuaMenuBindings {
public:
    // Into the generated class tables; a class without one is skipped.
    static void registerFunctions(lua_State* L);
};

} // namespace gx
