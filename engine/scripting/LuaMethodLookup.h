#pragma once

struct lua_State;

namespace gx {

// Method lookup on script objects in Lua itself, so that LuaJIT can compile a loop of
// `node:setPosition(x, y)` through the lookup instead of leaving the trace at the C index
// function of the bindings. The answers are the C index function's: the object's peer
// table first, then each class table upwards with its properties; only methods found in
// the class tables are cached, and the C function answers everything else.
namespace LuaMethodLookup {

// Takes over the index and assignment of every class registered so far; call again after
// registering more classes. Classes registered later keep the C lookup until then.
void install(lua_State* L);

// The object at `index` lost its peer table from C (the engine object is gone).
void forgetPeer(lua_State* L, int index);

} // namespace LuaMethodLookup

} // namespace gx
