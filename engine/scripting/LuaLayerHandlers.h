#pragma once

struct lua_State;

namespace gx {

// The hand-written script functions of "gx.Layer": touch, keypad and accelerometer
// handlers and the switches that install the native listeners behind them. Their settings
// live in the layer's user object, which these functions own.
class LuaLayerHandlers {
public:
    // Into the generated class table; skipped when there is none.
    static void registerFunctions(lua_State* L);
};

} // namespace gx
