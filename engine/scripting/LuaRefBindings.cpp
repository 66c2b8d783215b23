/*
 * Lets scripts retain and release engine objects while keeping a separate count of the scripts'
 * own retains for each object ID. A retain raises both that count and the object's reference
 * count; a release or autorelease must first take one from the scripts' count. The two counts have
 * to change together, or a script could undo a hold it never made.
 */
#include "scripting/LuaRefBindings.h"

#include <lua.hpp>

#include <cstdint>

#include "base/Ref.h"
#include "scripting/LuaBinding.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"

namespace gx {

namespace {

const char* const kRef = "gx.Ref";

// Two calls on one object leave a script count of 2, which allows two releases or autoreleases in
// total; the third raises the error.
int retain(lua_State* L) {
    Ref* object = luaval_to_self<Ref>(L, kRef, "lua_gx_Ref_retain");
    const auto id = static_cast<std::int64_t>(object->_ID);
    ScriptRefMaps::setScriptRetains(L, id, ScriptRefMaps::scriptRetains(L, id) + 1);
    object->retain();
    return 0;
}

// Takes back one of the scripts' retains, or raises the call's error when none is left.
Ref* undoRetain(lua_State* L, const char* binding, const char* scriptName) {
    Ref* object = luaval_to_self<Ref>(L, kRef, binding);
    const auto id = static_cast<std::int64_t>(object->_ID);
    const int retains = ScriptRefMaps::scriptRetains(L, id);
    // luaL_error does not return, so the count below is lowered only from 1 or more and never
    // turns negative.
    if (retains <= 0)
        luaL_error(L,
                   "%s: no retain of a script is left to undo on this object (a release too many, a second "
                   "autorelease, or an object its parent, cache or collector holds)",
                   scriptName);
    ScriptRefMaps::setScriptRetains(L, id, retains - 1);
    return object;
}

int release(lua_State* L) {
    // Last: the object may end here.
    undoRetain(L, "lua_gx_Ref_release", "gx.Ref:release")->release();
    return 0;
}

// Uses up a script retain at once, although the object's own count drops later, when the
// autorelease pool is drained. Returns the object itself for chaining.
int autorelease(lua_State* L) {
    undoRetain(L, "lua_gx_Ref_autorelease", "gx.Ref:autorelease")->autorelease();
    lua_settop(L, 1);
    return 1;
}

int getReferenceCount(lua_State* L) {
    lua_pushinteger(L, luaval_to_self<Ref>(L, kRef, "lua_gx_Ref_getReferenceCount")->getReferenceCount());
    return 1;
}

const LuaFunction kRefFunctions[] = {
    LuaFunction("retain", retain)
        .object("cobj", "lua_gx_Ref_retain")
        .count(0, "gx.Ref:retain", LuaCountText::N2),
    LuaFunction("release", release)
        .object("cobj", "lua_gx_Ref_release")
        .count(0, "gx.Ref:release", LuaCountText::N2),
    LuaFunction("autorelease", autorelease)
        .object("cobj", "lua_gx_Ref_autorelease")
        .count(0, "gx.Ref:autorelease", LuaCountText::N2),
    // Holds nothing: the count a script reads leaves out no hold of the call itself.
    LuaFunction("getReferenceCount", getReferenceCount)
        .object("cobj", "lua_gx_Ref_getReferenceCount")
        .count(0, "gx.Ref:getReferenceCount", LuaCountText::N2)
        .holding(0),
};

} // namespace

void LuaRefBindings::registerFunctions(lua_State* L) {
    LuaBinding::registerInClass(L, kRef, kRefFunctions);
}

} // namespace gx
