#pragma once

struct lua_State;

namespace gx {

// Registers the generated "gxui" module (when "_G" is a table), then the widget functions
// the generator cannot express: the listener functions of "gxui.Widget" and the margin of
// "gxui.LayoutParameter" as a table. Returns 0.
int registerUiManualBindings(lua_State* L);

} // namespace gx
