/*
 * Gives scripts a box class whose values they own: registerClass builds the class table, with
 * methods from one function table and the fields _min and _max from getter and setter tables. A
 * method call arrives with the box in slot 1 and its arguments from slot 2; the function converts
 * the argument tables to C++ values, works on the AABB in place, and pushes a result if it has
 * one. newAABB puts a box on the heap and ties it to its script value, and collectAABB deletes it
 * when that value is collected.
 */
#include "scripting/LuaAABBBinding.h"

#include <lua.hpp>
#include <tolua++.h>

#include <algorithm>
#include <vector>

#include "math/AABB.h"
#include "math/Mat4.h"
#include "scripting/LuaBinding.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptTypeMaps.h"
#include "scripting/ScriptValueConversions.h"

namespace gx {

namespace {

constexpr const char* kAABBScriptType = "gx.AABB";

// Callers use the result straight away, so a self of the wrong type has to be stopped inside
// luaval_to_self. The second argument names the calling function for that report.
AABB* selfAABB(lua_State* L, const char* bindingName) {
    return luaval_to_self<AABB>(L, kAABBScriptType, bindingName);
}

// new(): the empty box; new(min, max).
int newAABB(lua_State* L) {
    // With no arguments the box stays as its default constructor leaves it. The class table fills
    // slot 1, so new(min, max) arrives with a stack top of 3 and new() with a top of 1.
    AABB box;
    if (lua_gettop(L) == 3) {
        Vec3 min, max;
        if (!luaval_to_vec3(L, 2, &min, "gx.AABB:new") || !luaval_to_vec3(L, 3, &max, "gx.AABB:new"))
            return bindingArgumentError(L, "lua_gx_3d_AABB_new", nullptr);
        box.set(min, max);
    }
    // The heap copy is made after both vectors have been converted, so a refused argument leaves
    // no box behind.
    tolua_pushusertype(L, new AABB(box), kAABBScriptType);
    // Makes the script value the owner; without this the collector would leave the box in memory.
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

int collectAABB(lua_State* L) {
    // Deleting a null pointer does nothing, so a value with no box behind it passes through here
    // without effect.
    delete static_cast<AABB*>(LuaBinding::toObject(L, 1));
    return 0;
}

int resetAABB(lua_State* L) {
    selfAABB(L, "lua_gx_3d_AABB_reset")->reset();
    // Drops whatever lies above the box, so the box itself is the result and calls can be chained,
    // as in box:reset():getCenter().
    lua_settop(L, 1);
    return 1;
}

int setAABB(lua_State* L) {
    AABB* box = selfAABB(L, "lua_gx_3d_AABB_set");
    Vec3 min, max;
    if (!luaval_to_vec3(L, 2, &min, "gx.AABB:set") || !luaval_to_vec3(L, 3, &max, "gx.AABB:set"))
        return bindingArgumentError(L, "lua_gx_3d_AABB_set", nullptr);
    box->set(min, max);
    return 0;
}

int transformAABB(lua_State* L) {
    AABB* box = selfAABB(L, "lua_gx_3d_AABB_transform");
    Mat4 matrix;
    if (!luaval_to_mat4(L, 2, &matrix, "gx.AABB:transform"))
        return bindingArgumentError(L, "lua_gx_3d_AABB_transform", nullptr);
    // The matrix is applied to the box itself and nothing is returned; a script that needs the old
    // box has to copy its corners first.
    box->transform(matrix);
    return 0;
}

int getAABBCenter(lua_State* L) {
    vec3_to_luaval(L, selfAABB(L, "lua_gx_3d_AABB_getCenter")->getCenter());
    return 1;
}

int isAABBEmpty(lua_State* L) {
    lua_pushboolean(L, selfAABB(L, "lua_gx_3d_AABB_isEmpty")->isEmpty());
    return 1;
}

// Entries 1 to 8 of the table become the corners; the table is also returned.
int getAABBCorners(lua_State* L) {
    AABB* box = selfAABB(L, "lua_gx_3d_AABB_getCorners");
    if (!lua_istable(L, 2))
        return bindingArgumentError(L, "lua_gx_3d_AABB_getCorners", nullptr);
    Vec3 corners[8];
    box->getCorners(corners);
    for (int i = 0; i < 8; ++i) {
        vec3_to_luaval(L, corners[i]);
        // Takes the vector off the stack as it stores it, so the stack is level after each round.
        // Slot 2 is counted from the bottom and still names the caller's table while a vector lies
        // on top.
        lua_rawseti(L, 2, i + 1);
    }
    lua_settop(L, 2);
    return 1;
}

// At most as many points as the array holds are read.
int updateAABBMinMax(lua_State* L) {
    AABB* box = selfAABB(L, "lua_gx_3d_AABB_updateMinMax");
    int count = 0;
    if (!lua_istable(L, 2) || !luaval_to_int32(L, 3, &count, "gx.AABB:updateMinMax"))
        return bindingArgumentError(L, "lua_gx_3d_AABB_updateMinMax", nullptr);
    // A count of 10 with a table of 3 reads 3 points. A count of zero or below, or an empty table,
    // ends the call with the box unchanged.
    count = std::min(count, static_cast<int>(lua_objlen(L, 2)));
    if (count <= 0)
        return 0;
    std::vector<Vec3> points(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        lua_rawgeti(L, 2, i + 1);
        const bool read =
            luaval_to_vec3(L, lua_gettop(L), &points[static_cast<size_t>(i)], "gx.AABB:updateMinMax");
        // Popped before the result is tested, so the entry is gone on both paths and a long list
        // does not fill the stack.
        lua_pop(L, 1);
        if (!read)
            return bindingArgumentError(L, "lua_gx_3d_AABB_updateMinMax", nullptr);
    }
    // Reached once the whole list has been converted, so one bad entry leaves the box as it was.
    box->updateMinMax(points.data(), count);
    return 0;
}

int containAABBPoint(lua_State* L) {
    AABB* box = selfAABB(L, "lua_gx_3d_AABB_containPoint");
    Vec3 point;
    if (!luaval_to_vec3(L, 2, &point, "gx.AABB:containPoint"))
        return bindingArgumentError(L, "lua_gx_3d_AABB_containPoint", nullptr);
    lua_pushboolean(L, box->containPoint(point));
    return 1;
}

int getAABBMin(lua_State* L) {
    // The script gets a table of the values, not a view of the box: box._min.x = 5 changes that
    // table alone. To move the corner, assign a whole vector to box._min.
    vec3_to_luaval(L, luaval_to_self<AABB>(L, kAABBScriptType, "self", "lua_gx_3d_get_AABB_min", true)->_min);
    return 1;
}

int getAABBMax(lua_State* L) {
    vec3_to_luaval(L, luaval_to_self<AABB>(L, kAABBScriptType, "self", "lua_gx_3d_get_AABB_max", true)->_max);
    return 1;
}

int setAABBMin(lua_State* L) {
    AABB* box = luaval_to_self<AABB>(L, kAABBScriptType, "self", "lua_gx_3d_set_AABB_min", true);
    Vec3 value;
    // The field setters are not in kAABBFunctions, so no argument count is declared for them and
    // it is tested here: the box and one value make 2.
    if (lua_gettop(L) != 2 || !luaval_to_vec3(L, 2, &value, "gx.AABB"))
        return bindingArgumentError(L, "lua_gx_3d_set_AABB_min", nullptr);
    box->_min = value;
    return 0;
}

int setAABBMax(lua_State* L) {
    AABB* box = luaval_to_self<AABB>(L, kAABBScriptType, "self", "lua_gx_3d_set_AABB_max", true);
    Vec3 value;
    if (lua_gettop(L) != 2 || !luaval_to_vec3(L, 2, &value, "gx.AABB"))
        return bindingArgumentError(L, "lua_gx_3d_set_AABB_max", nullptr);
    box->_max = value;
    return 0;
}

// In counts(), bit n permits n arguments besides the class table: 0b101 sets bits 0 and 2, so new
// takes none or two.
const LuaFunction kAABBFunctions[] = {
    LuaFunction("new", newAABB).onTable().counts(0b101, 0, "gx.AABB:new", LuaCountText::N2),
    LuaFunction("reset", resetAABB)
        .object("cobj", "lua_gx_3d_AABB_reset")
        .count(0, "gx.AABB:reset", LuaCountText::N2),
    LuaFunction("set", setAABB)
        .object("cobj", "lua_gx_3d_AABB_set")
        .count(2, "gx.AABB:set", LuaCountText::N2),
    LuaFunction("transform", transformAABB)
        .object("cobj", "lua_gx_3d_AABB_transform")
        .count(1, "gx.AABB:transform", LuaCountText::N2),
    LuaFunction("getCenter", getAABBCenter)
        .object("cobj", "lua_gx_3d_AABB_getCenter")
        .count(0, "gx.AABB:getCenter", LuaCountText::N2),
    LuaFunction("isEmpty", isAABBEmpty)
        .object("cobj", "lua_gx_3d_AABB_isEmpty")
        .count(0, "gx.AABB:isEmpty", LuaCountText::N2),
    LuaFunction("getCorners", getAABBCorners)
        .object("cobj", "lua_gx_3d_AABB_getCorners")
        .count(1, "gx.AABB:getCorners", LuaCountText::N2),
    LuaFunction("updateMinMax", updateAABBMinMax)
        .object("cobj", "lua_gx_3d_AABB_updateMinMax")
        .count(2, "gx.AABB:updateMinMax", LuaCountText::N2),
    LuaFunction("containPoint", containAABBPoint)
        .object("cobj", "lua_gx_3d_AABB_containPoint")
        .count(1, "gx.AABB:containPoint", LuaCountText::N2),
};

// Stores a table {_min, _max} of functions under key in the table at the stack top. The key and
// the new table are pushed above that target, which is why the last rawset finds it at -3; the
// stack ends level.
void pushAABBFields(lua_State* L, const char* key, lua_CFunction min, lua_CFunction max) {
    lua_pushstring(L, key);
    lua_newtable(L);
    lua_pushstring(L, "_min");
    LuaBinding::push(L, min, "_min");
    lua_rawset(L, -3);
    lua_pushstring(L, "_max");
    LuaBinding::push(L, max, "_max");
    lua_rawset(L, -3);
    lua_rawset(L, -3);
}

} // namespace

// The type is declared before the class that uses it, and the methods, fields and collector are
// added while the class table is on top, between the inner beginmodule and its endmodule.
void LuaAABBBinding::registerClass(lua_State* L) {
    tolua_usertype(L, kAABBScriptType);
    // The module calls work on the table at the top: the globals.
    lua_getglobal(L, "_G");
    tolua_module(L, "gx", 0);
    tolua_beginmodule(L, "gx");
    tolua_cclass(L, "AABB", kAABBScriptType, "", nullptr);
    tolua_beginmodule(L, "AABB");
    LuaBinding::registerInTable(L, -1, kAABBFunctions);
    // tolua looks up field reads in ".get" and field writes in ".set", which is what makes
    // box._min work without a method call.
    pushAABBFields(L, ".get", getAABBMin, getAABBMax);
    pushAABBFields(L, ".set", setAABBMin, setAABBMax);
    // tolua_cclass was given no collector, so the one that deletes the box is attached here.
    LuaBinding::setCollector(L, collectAABB);
    tolua_endmodule(L);
    tolua_endmodule(L);
    lua_pop(L, 1);
    scriptTypeByClassName["AABB"] = kAABBScriptType;
}

} // namespace gx
