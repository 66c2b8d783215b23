#pragma once

struct lua_State;

namespace gx {

// The hand-written drawing functions: the point-list and point-array draws of
// "gx.DrawNode", "gx.SpriteBatchNode" getDescendants, and the shared two-number
// setBlendFunc of the draw node, sprites, colour layers, batch nodes, motion streaks and
// atlas nodes.
class LuaDrawingBindings {
public:
    // After the generated classes: these replace the generated functions of those names.
    static void registerFunctions(lua_State* L);
};

} // namespace gx
