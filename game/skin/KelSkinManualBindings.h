#pragma once

struct lua_State;

// The skin group's operations that take script functions: the character node's event
// listener and the preloader's preload and add. Registered after the generated skin group.
void registerKelSkinManualBindings(lua_State* L);
