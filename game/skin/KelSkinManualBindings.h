#pragma once

struct lua_State;

// The skin group's operations that take script functions: the character node's event
// listener, the preloader's preload and add, and the effect node's frame, end and shake
// callbacks. Registered after the generated skin group.
void registerKelSkinManualBindings(lua_State* L);
