#pragma once

struct lua_State;

// The file loader for `require`: module a.b.c is the file a/b/c.lua found through the
// file layer's search paths. Returns the loaded chunk, or nothing when there is no file.
extern "C" int loader_gx(lua_State* L);
