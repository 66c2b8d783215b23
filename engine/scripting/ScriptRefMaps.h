#pragma once

#include <cstddef>
#include <cstdint>

struct lua_State;
struct tolua_Error;

namespace gx {

class Ref;

// Engine objects and script functions cross into the scripts by number: objects by
// their Lua id, functions by a handler id kept in the state's registry.
namespace ScriptRefMaps {

// Creates the three registry tables of the reference maps and the root that keeps pushed
// script objects alive.
void open(lua_State* L);

// Pushes the object as a script object of its most derived registered type, else of the
// given one; -1 (nil pushed) for a null object. A type with no script class pushes nil.
int pushObject(lua_State* L, std::int64_t refid, std::int64_t* luaId, Ref* object, const char* type);
// The script value of the type over the object (one that is not reference counted) reads
// as a dead object from now on: its box is cleared, it leaves the object library's address
// map, so a later object at the same address gets a value of its own, and its collector,
// if it had one, no longer runs. Nothing when no such value exists.
void cutValue(lua_State* L, void* object, const char* type);
// Pushes the object library's box of script values (address to value) that holds the
// value at the index: its class's own, else the global one; nil when neither exists.
void pushUserBoxOf(lua_State* L, int index);
// Forgets the object kept under the Lua id: 0 removed; -1 no Lua id, no type or no script
// object; -2 nothing kept under the id; -3 the script object was already collected.
int removeObject(lua_State* L, std::int64_t refid);

// The retains scripts made on the object kept under the Lua id and have not undone yet: a
// script's release or autorelease may undo only these. 0 for an object never retained.
int scriptRetains(lua_State* L, std::int64_t refid);
void setScriptRetains(lua_State* L, std::int64_t refid, int count);
// The state closes: the retains its scripts made and never undid are undone, so that what
// only they kept (and the scheduler it holds) goes with the state.
void releaseScriptRetains(lua_State* L);

// Pushes a script value of the type over storage inside the object kept under the Lua id
// (a member the object owns): not script-owned, and cut loose with the object, so that a
// later use reads as a dead object instead of freed memory. Nil for Lua id 0.
void pushView(lua_State* L, std::int64_t ownerRefid, void* storage, const char* type);
// Keeps the function at the index under a new handler id; 0 when the value is not a function.
int referenceFunction(lua_State* L, int index);
// Keeps any value at the index but nil under a new handler id, beside the functions, so
// that it is pushed and released as they are; 0 for nil.
int referenceValue(lua_State* L, int index);
// Pushes the function (or value) kept under the handler id, nil when none.
void pushFunction(lua_State* L, int handler);
void releaseFunction(lua_State* L, int handler);
// The function kept under the handler id under a new id as well, the stack left as it
// was; 0 when the id keeps none.
int copyFunction(lua_State* L, int handler);

// Entries in the registry tables of the maps and the root, for the run's statistics: a
// number that keeps growing is a script object or handler never released.
std::size_t count(lua_State* L);

// True when the index lies within the stack and holds a function; otherwise false with
// the error record naming the index and "[not function]".
bool isFunction(lua_State* L, int index, const char* typeName, int def, tolua_Error* error);

} // namespace ScriptRefMaps
} // namespace gx
