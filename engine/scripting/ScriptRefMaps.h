#pragma once

struct lua_State;

namespace gx {
class Ref;
}

// Engine objects and script functions cross into the scripts by number: objects by
// their Lua id, functions by a handler id kept in the state's registry.

// Creates the three registry tables of the reference maps.
void toluafix_open(lua_State* L);
// Pushes the object as a script object of its most derived registered type, else of the
// given one; -1 (nil pushed) for a null object. A type with no script class pushes nil.
int toluafix_pushusertype_ccobject(lua_State* L, int refid, int* p_refid, gx::Ref* ptr, const char* type);
// Forgets the object kept under the Lua id; 0 removed, negative when there was nothing to remove.
int toluafix_remove_ccobject_by_refid(lua_State* L, int refid);
// Keeps the function at the index under a new handler id; 0 when the value is not a function.
int toluafix_ref_function(lua_State* L, int lo);
// Pushes the function kept under the handler id, nil when none.
void toluafix_get_function_by_refid(lua_State* L, int refid);
void toluafix_remove_function_by_refid(lua_State* L, int refid);
