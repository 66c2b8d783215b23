#pragma once

struct lua_State;

namespace gx {

// Registers the class "gx.SimpleAudioEngine" (when "_G" is a table), leaving the stack as
// it was. Returns 0.
int registerSimpleAudioEngine(lua_State* L);

} // namespace gx
