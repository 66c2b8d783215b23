/*
 * Ties engine objects and script functions to the Lua state through raw tables in its registry.
 * open creates the tables and has to run first, since pushObject and the handler functions write
 * into them without checking. pushObject records an object's address and type under its Lua id and
 * roots its script value; removeObject takes these entries back and nulls the pointer in the
 * value. Views and script retains hang on the same Lua id, so removeObject ends them too.
 * Functions live in a table of their own, under handler ids from a process-wide counter.
 */
#include "scripting/ScriptRefMaps.h"

#include <lua.hpp>
#include <tolua++.h>

#include <cstdio>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "scripting/LuaMethodLookup.h"
#include "scripting/ScriptTypeMaps.h"

namespace gx {
namespace ScriptRefMaps {

namespace {

// Lua id to the object's address, held as light userdata; removeObject takes a missing entry to
// mean that nothing is kept under the id.
const char* const kPtrMapping = "toluafix_refid_ptr_mapping";
// Lua id to the script type name recorded at the first push; removeObject needs it to find the box
// that holds the script value.
const char* const kTypeMapping = "toluafix_refid_type_mapping";
// Handler id to the function, or to any other value but nil that referenceValue was given.
const char* const kFunctionMapping = "toluafix_refid_function_mapping";
// Pushed script objects by address: a script object (with the fields scripts put on it)
// must not be collected while its engine object lives.
const char* const kValueRoot = "tolua_value_root";
// Views over an object's storage, by the owner's Lua id: an array of their script values.
const char* const kViews = "gx_refid_view_mapping";
// The retains scripts made, by Lua id; an entry goes with its object.
const char* const kRetains = "gx_refid_script_retains";

// Process-wide and never reset, so a handler id is never handed out twice in a process.
int s_functionRefIdCounter = 0;

// Replaces whatever the key held, so a second call empties the table; releaseScriptRetains uses it
// that way.
void newRegistryTable(lua_State* L, const char* key) {
    lua_pushstring(L, key);
    lua_newtable(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Pushes nil when nothing is stored under the key, which is why many callers test for a table
// before they index the result.
void pushRegistryTable(lua_State* L, const char* key) {
    lua_pushstring(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// The object library's box of script values for the type, or the global one, pushed.
void pushUserBox(lua_State* L, const char* type) {
    luaL_getmetatable(L, type);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, -2);
        lua_remove(L, -2);
    }
    // Covers both a type without a metatable and a metatable without a box of its own; either way
    // exactly one value is on the stack to pop before the global box is pushed.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, LUA_REGISTRYINDEX);
    }
}

// Every view of the owner reads as a dead object from now on.
void cutViews(lua_State* L, std::int64_t refid) {
    const int top = lua_gettop(L);
    pushRegistryTable(L, kViews);
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return;
    }
    lua_pushinteger(L, refid);
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
        const int views = lua_gettop(L);
        // pushView appends without gaps, so the first entry that is not a userdata marks the end
        // of the array.
        for (int i = 1;; ++i) {
            lua_rawgeti(L, views, i);
            if (!lua_isuserdata(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            // The userdata holds a single pointer to the storage. It is read before it is cleared
            // because the address is still needed as the key into the box of script values.
            void** box = static_cast<void**>(lua_touserdata(L, -1));
            void* storage = *box;
            *box = nullptr;
            // Out of the address box too: a new object at the same address gets a new value.
            pushUserBoxOf(L, -1);
            if (lua_istable(L, -1) && storage) {
                lua_pushlightuserdata(L, storage);
                lua_pushnil(L);
                lua_rawset(L, -3);
            }
            lua_pop(L, 2);
        }
    }
    lua_pop(L, 1);
    // Dropping the owner's array ends the hold on its views, so Lua may collect those that no
    // script refers to.
    lua_pushinteger(L, refid);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_settop(L, top);
}

// Stores the value on top under the address in the root table; pops the value.
void setRoot(lua_State* L, void* address) {
    // A nil on top removes the entry, which is how removeObject unroots a value. The value is
    // popped on the early return as well, so callers can count on the same stack either way.
    pushRegistryTable(L, kValueRoot);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 2);
        return;
    }
    lua_pushlightuserdata(L, address);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

} // namespace

void pushUserBoxOf(lua_State* L, int index) {
    if (index < 0 && index > LUA_REGISTRYINDEX)
        index = lua_gettop(L) + index + 1;
    // lua_getmetatable pushes nothing when the value has no metatable, so the fallback below
    // starts from an unchanged stack.
    if (lua_getmetatable(L, index)) {
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, -2);
        lua_remove(L, -2);
        if (lua_istable(L, -1))
            return;
        lua_pop(L, 1);
    }
    lua_pushstring(L, "tolua_ubox");
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// Calling it again on the same state forgets all entries, while the handler counter runs on.
void open(lua_State* L) {
    newRegistryTable(L, kPtrMapping);
    newRegistryTable(L, kTypeMapping);
    newRegistryTable(L, kFunctionMapping);
    newRegistryTable(L, kValueRoot);
    newRegistryTable(L, kViews);
    newRegistryTable(L, kRetains);
}

int pushObject(lua_State* L, std::int64_t refid, std::int64_t* luaId, Ref* object, const char* type) {
    if (object == nullptr || luaId == nullptr) {
        lua_pushnil(L);
        return -1;
    }
    // The lookup takes the exact run-time class. A class missing from the map gets the caller's
    // type, not that of its nearest bound base.
    auto found = scriptTypeByEngineType.find(typeid(*object).name());
    const std::string resolved = found != scriptTypeByEngineType.end() ? found->second : type;

    // The id and type are recorded at the first push alone; later pushes leave both entries as
    // they are. This comes before the class check, so an object whose push gives nil still has
    // entries for removeObject to clear.
    if (*luaId == 0) {
        *luaId = refid;
        pushRegistryTable(L, kPtrMapping);
        lua_pushinteger(L, refid);
        lua_pushlightuserdata(L, object);
        lua_rawset(L, -3);
        lua_pop(L, 1);

        pushRegistryTable(L, kTypeMapping);
        lua_pushinteger(L, refid);
        lua_pushstring(L, resolved.c_str());
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
    // The object library cannot push a type it has no class for.
    luaL_getmetatable(L, resolved.c_str());
    const bool registered = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!registered) {
        lua_pushnil(L);
        return 0;
    }
    tolua_pushusertype(L, object, resolved.c_str());
    // setRoot pops its argument, so a copy goes to the root and the original stays as the result.
    lua_pushvalue(L, -1);
    setRoot(L, object);
    object->_rooted = true;
    return 0;
}

void cutValue(lua_State* L, void* object, const char* type) {
    if (L == nullptr || object == nullptr || type == nullptr)
        return;
    const int top = lua_gettop(L);
    pushUserBox(L, type);
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, object);
        lua_rawget(L, -2);
        if (lua_isuserdata(L, -1) && lua_touserdata(L, -1) != nullptr) {
            // The pointer is cleared only if it still names this object; the address entry goes in
            // either case.
            auto** box = static_cast<void**>(lua_touserdata(L, -1));
            if (*box == object)
                *box = nullptr;
            lua_pushlightuserdata(L, object);
            lua_pushnil(L);
            lua_rawset(L, -4);
        }
    }
    lua_settop(L, top);
    // The collector entry is dropped even when no script value was found above.
    pushRegistryTable(L, "tolua_gc");
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, object);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_settop(L, top);
}

void pushView(lua_State* L, std::int64_t ownerRefid, void* storage, const char* type) {
    if (ownerRefid == 0 || storage == nullptr) {
        lua_pushnil(L);
        return;
    }
    // Looks for an existing value before the push: tolua hands out the same userdata for a known
    // address, and adding it again would list the view twice under its owner.
    pushUserBox(L, type);
    lua_pushlightuserdata(L, storage);
    lua_rawget(L, -2);
    const bool known = lua_isuserdata(L, -1);
    lua_pop(L, 2);
    tolua_pushusertype(L, storage, type);
    if (known || !lua_isuserdata(L, -1))
        return;
    // Held here until the owner ends, so every push gives the same value.
    pushRegistryTable(L, kViews);
    lua_pushinteger(L, ownerRefid);
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushinteger(L, ownerRefid);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    lua_pushvalue(L, -3);
    // With the view copied on top, -2 is the owner's array: an empty one has length 0 and takes
    // the view at index 1, the next goes to 2.
    lua_rawseti(L, -2, static_cast<int>(lua_objlen(L, -2)) + 1);
    lua_pop(L, 2);
}

int scriptRetains(lua_State* L, std::int64_t refid) {
    pushRegistryTable(L, kRetains);
    int count = 0;
    if (lua_istable(L, -1)) {
        lua_pushinteger(L, refid);
        lua_rawget(L, -2);
        // A missing entry is nil, which lua_tointeger reads as 0.
        count = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return count;
}

// A count of 0 or less deletes the entry, so the table keeps positive counts only.
void setScriptRetains(lua_State* L, std::int64_t refid, int count) {
    pushRegistryTable(L, kRetains);
    if (lua_istable(L, -1)) {
        lua_pushinteger(L, refid);
        if (count > 0)
            lua_pushinteger(L, count);
        else
            lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

void releaseScriptRetains(lua_State* L) {
    struct Retained {
        std::int64_t refid;
        RefPtr<Ref> object; // held until every retain is undone, whatever the releases free
        int count;
    };
    // The entries are gathered first and released after the walk, because a release can run code
    // that changes these tables while lua_next is still going through them.
    std::vector<Retained> retained;
    const int top = lua_gettop(L);
    pushRegistryTable(L, kRetains);
    pushRegistryTable(L, kPtrMapping);
    if (lua_istable(L, top + 1) && lua_istable(L, top + 2)) {
        lua_pushnil(L);
        while (lua_next(L, top + 1) != 0) {
            const auto refid = static_cast<std::int64_t>(lua_tointeger(L, -2));
            const int count = static_cast<int>(lua_tointeger(L, -1));
            lua_pop(L, 1);
            // Looks up with a copy of the key; the original must stay on the stack for the next
            // lua_next.
            lua_pushvalue(L, -1);
            lua_rawget(L, top + 2);
            // A retained object is alive: its entry goes only with it.
            if (auto* object = static_cast<Ref*>(lua_touserdata(L, -1)); object != nullptr && count > 0)
                retained.push_back({refid, RefPtr<Ref>(object), count});
            lua_pop(L, 1);
        }
    }
    lua_settop(L, top);
    // Emptied before the first release, so code run by a release finds no script retains left to
    // undo.
    newRegistryTable(L, kRetains);
    // Take an object that two script retains alone keep alive: the reference held here makes its
    // count 3, the two releases bring it to 1, and the next loop then cuts its script value before
    // dropping the last reference.
    for (Retained& entry : retained) {
        for (int i = 0; i < entry.count; ++i)
            entry.object->release();
    }
    for (Retained& entry : retained) {
        // Its script value goes before it does, as the engine would cut it.
        if (entry.object->getReferenceCount() == 1)
            removeObject(L, entry.refid);
        entry.object.reset();
    }
}

int removeObject(lua_State* L, std::int64_t refid) {
    if (refid == 0)
        return -1;
    // Views and script retains go first, even when the call then returns -2 because no address is
    // recorded.
    cutViews(L, refid);
    setScriptRetains(L, refid, 0);
    const int top = lua_gettop(L);
    pushRegistryTable(L, kPtrMapping);
    lua_pushinteger(L, refid);
    lua_rawget(L, -2);
    void* ptr = lua_touserdata(L, -1);
    lua_pop(L, 1);
    if (ptr == nullptr) {
        lua_settop(L, top);
        return -2;
    }
    lua_pushinteger(L, refid);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    pushRegistryTable(L, kTypeMapping);
    lua_pushinteger(L, refid);
    lua_rawget(L, -2);
    if (!lua_isstring(L, -1)) {
        printf("[LUA ERROR] remove GXObject with NULL type, refid: %lld, ptr: %p\n",
               static_cast<long long>(refid), ptr);
        lua_settop(L, top);
        return -1;
    }
    // Copied out of Lua, because the string may be collected once its entry and stack slot are
    // gone.
    const std::string type = lua_tostring(L, -1);
    lua_pop(L, 1);
    lua_pushinteger(L, refid);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    lua_pushnil(L);
    setRoot(L, ptr);
    static_cast<Ref*>(ptr)->_rooted = false;

    // The script object lives in the per-type box of the object library, or the global one.
    luaL_getmetatable(L, type.c_str());
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, -2);
    } else {
        lua_pushnil(L);
    }
    // A class without a box of its own keeps its values in the global one.
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, LUA_REGISTRYINDEX);
    }
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return -3;
    }
    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
        lua_settop(L, top);
        return -3;
    }
    if (!lua_isuserdata(L, -1)) {
        printf("[LUA ERROR] remove GXObject with NULL userdata, refid: %lld, ptr: %p, type: %s\n",
               static_cast<long long>(refid), ptr, type.c_str());
        lua_settop(L, top);
        return -1;
    }
    // Cut the script object loose: later calls on it see a null object, never a dead one.
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    // In tolua++ the registry as environment marks a userdata without a peer table, so the fields
    // scripts put on this value are detached from it.
    lua_setfenv(L, -2);
    LuaMethodLookup::forgetPeer(L, -1);
    *static_cast<void**>(lua_touserdata(L, -1)) = nullptr;
    lua_pop(L, 1);
    // Frees the address for reuse: a later object placed there gets a value of its own.
    lua_pushlightuserdata(L, ptr);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_settop(L, top);
    return 0;
}

int referenceFunction(lua_State* L, int index) {
    if (!lua_isfunction(L, index))
        return 0;
    return referenceValue(L, index);
}

int referenceValue(lua_State* L, int index) {
    if (lua_isnoneornil(L, index))
        return 0;
    // Incremented before use, so the first id is 1 and 0 stays free to mean that nothing is kept.
    const int refid = ++s_functionRefIdCounter;
    // The pushes below would shift a negative index: with three values on the stack, -1 becomes 3
    // and still names the same value.
    const int absolute = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
    pushRegistryTable(L, kFunctionMapping);
    lua_pushinteger(L, refid);
    lua_pushvalue(L, absolute);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return refid;
}

void pushFunction(lua_State* L, int handler) {
    pushRegistryTable(L, kFunctionMapping);
    lua_pushinteger(L, handler);
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

void releaseFunction(lua_State* L, int handler) {
    pushRegistryTable(L, kFunctionMapping);
    lua_pushinteger(L, handler);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// A kept value that is not a function also gives 0, since referenceFunction turns it down.
int copyFunction(lua_State* L, int handler) {
    pushFunction(L, handler);
    const int copy = referenceFunction(L, -1);
    lua_pop(L, 1);
    return copy;
}

// The type name and default flag are ignored, so a missing argument fails whatever the flag says.
bool isFunction(lua_State* L, int index, const char* /*typeName*/, int /*def*/, tolua_Error* error) {
    if (lua_gettop(L) >= index && lua_isfunction(L, index))
        return true;
    error->index = index;
    error->array = 0;
    error->type = "[not function]";
    return false;
}

// A pushed object adds an address, a type and a root entry. Views count once per owner, not per
// view, and the table of script retains is left out.
std::size_t count(lua_State* L) {
    std::size_t entries = 0;
    for (const char* key : {kPtrMapping, kTypeMapping, kFunctionMapping, kValueRoot, kViews}) {
        pushRegistryTable(L, key);
        if (lua_istable(L, -1)) {
            lua_pushnil(L);
            while (lua_next(L, -2) != 0) {
                ++entries;
                lua_pop(L, 1);
            }
        }
        lua_pop(L, 1);
    }
    return entries;
}

} // namespace ScriptRefMaps
} // namespace gx
