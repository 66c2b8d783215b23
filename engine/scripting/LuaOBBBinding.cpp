/*
 * Lets scripts create, query and change oriented boxes through tolua++. Each box a script creates
 * is a heap object handed to the Lua collector, and the collector function registered with the
 * class deletes it. The calls read their arguments from the Lua stack, with the receiver at
 * position 1 and the arguments from position 2, convert them to engine values and then act on the
 * box. Field access goes through two tables of accessors, instantiated from templates by field
 * index, so the field arrays must keep the same order. The registration at the end ties functions,
 * accessors and collector to the class table.
 */
#include "scripting/LuaOBBBinding.h"

#include <lua.hpp>
#include <tolua++.h>

#include <algorithm>
#include <vector>

#include "3d/OBB.h"
#include "math/AABB.h"
#include "math/Mat4.h"
#include "scripting/LuaBinding.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptTypeMaps.h"
#include "scripting/ScriptValueConversions.h"

namespace gx {

namespace {

constexpr const char* kOBBType = "gx.OBB";
constexpr const char* kAABBType = "gx.AABB";

OBB* selfBox(lua_State* L, const char* bindingName) {
    return luaval_to_self<OBB>(L, kOBBType, bindingName);
}

// Gives the box to the script: the registration with the collector is what later leads to
// collectBox, so a box pushed without it would never be deleted. The pointer must come from new
// and have no other owner.
void pushOwnedBox(lua_State* L, OBB* box) {
    tolua_pushusertype(L, box, kOBBType);
    tolua_register_gc(L, lua_gettop(L));
}

// new(): the zero box; new(aabb); new(points, count) with points an array of vector
// tables. A count larger than the array reads only the array.
int newBox(lua_State* L) {
    // Position 1 holds the class table the call was made on, so it is not counted as a value.
    const int values = lua_gettop(L) - 1;
    if (values == 0) {
        pushOwnedBox(L, new OBB());
        return 1;
    }
    // A single value must be an axis-aligned box. Both another type and a null object end in the
    // error below, before anything is allocated.
    if (values == 1) {
        void* aabb = LuaBinding::isOfType(L, 2, kAABBType) ? tolua_tousertype(L, 2, nullptr) : nullptr;
        if (aabb == nullptr)
            return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d \n", "gx.OBB:new",
                              values, 2);
        pushOwnedBox(L, new OBB(*static_cast<AABB*>(aabb)));
        return 1;
    }
    int count = 0;
    if (!lua_istable(L, 2) || !luaval_to_int32(L, 3, &count, "gx.OBB:new"))
        return bindingArgumentError(L, "lua_gx_3d_OBB_new", nullptr);
    // With 3 entries and a count of 10, 3 points are read; with 5 entries and a count of 2, only
    // the first 2.
    count = std::min(count, static_cast<int>(lua_objlen(L, 2)));
    // The lower bound of 0 matters for a negative count, which would otherwise turn into a huge
    // size_t.
    std::vector<Vec3> points(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        // Lua arrays start at 1, so index 0 here reads entry 1. The pop at the end of each round
        // keeps the stack from growing with the number of points.
        lua_rawgeti(L, 2, i + 1);
        luaval_to_vec3(L, lua_gettop(L), &points[static_cast<size_t>(i)], "gx.OBB:new");
        lua_pop(L, 1);
    }
    pushOwnedBox(L, new OBB(points.data(), count));
    return 1;
}

int collectBox(lua_State* L) {
    delete static_cast<OBB*>(LuaBinding::toObject(L, 1));
    return 0;
}

// Cutting the stack down to position 1 returns the box itself, so a script can chain another call
// on it.
int resetBox(lua_State* L) {
    selfBox(L, "lua_gx_3d_OBB_reset")->reset();
    lua_settop(L, 1);
    return 1;
}

// Reads the five vectors from positions 2 to 6 before touching the box, so a bad argument leaves
// it unchanged.
int setBox(lua_State* L) {
    OBB* box = selfBox(L, "lua_gx_3d_OBB_set");
    Vec3 values[5];
    for (int i = 0; i < 5; ++i) {
        if (!luaval_to_vec3(L, i + 2, &values[i], "gx.OBB:set"))
            return bindingArgumentError(L, "lua_gx_3d_OBB_set", nullptr);
    }
    box->set(values[0], values[1], values[2], values[3], values[4]);
    return 0;
}

int transformBox(lua_State* L) {
    OBB* box = selfBox(L, "lua_gx_3d_OBB_transform");
    Mat4 matrix;
    if (!luaval_to_mat4(L, 2, &matrix, "gx.OBB:transform"))
        return bindingArgumentError(L, "lua_gx_3d_OBB_transform", nullptr);
    box->transform(matrix);
    return 0;
}

int containPoint(lua_State* L) {
    OBB* box = selfBox(L, "lua_gx_3d_OBB_containPoint");
    Vec3 point;
    if (!luaval_to_vec3(L, 2, &point, "gx.OBB:containPoint"))
        return bindingArgumentError(L, "lua_gx_3d_OBB_containPoint", nullptr);
    lua_pushboolean(L, box->containPoint(point));
    return 1;
}

// The type is checked before the cast, and a null object of the right type gets its own error,
// because the intersection test takes the other box by reference.
int intersects(lua_State* L) {
    OBB* box = luaval_to_self<OBB>(L, kOBBType, "self", "lua_gx_3d_OBB_intersects", true);
    if (!LuaBinding::isOfType(L, 2, kOBBType))
        return bindingArgumentError(L, "lua_gx_3d_OBB_intersects", nullptr);
    auto* other = static_cast<OBB*>(tolua_tousertype(L, 2, nullptr));
    if (other == nullptr)
        return bindingNullArgument(L, "gx.OBB:intersects", 1, "box", kOBBType);
    lua_pushboolean(L, box->intersects(*other));
    return 1;
}

// The eight corners, then the table's entries past the eighth; the table itself is
// left as it is.
int getCorners(lua_State* L) {
    OBB* box = selfBox(L, "lua_gx_3d_OBB_getCorners");
    if (!lua_istable(L, 2))
        return bindingArgumentError(L, "lua_gx_3d_OBB_getCorners", nullptr);
    const int length = static_cast<int>(lua_objlen(L, 2));
    if (length == 0)
        return luaL_error(L, "Table's len equal 0");
    // There must be room for eight corners even when the table is shorter: a length of 3 gives 8
    // vectors, a length of 10 gives 10. In the second case entries 9 and 10 are copied to indices
    // 8 and 9, behind the corners.
    std::vector<Vec3> vectors(static_cast<size_t>(std::max(length, 8)));
    for (int i = 8; i < length; ++i) {
        lua_rawgeti(L, 2, i + 1);
        // A hole in the table is skipped and its vector keeps the default value.
        if (!lua_isnil(L, -1))
            luaval_to_vec3(L, lua_gettop(L), &vectors[static_cast<size_t>(i)], "gx.OBB:getCorners");
        lua_pop(L, 1);
    }
    box->getCorners(vectors.data());
    std_vector_vec3_to_luaval(L, vectors);
    return 1;
}

// The fields: a read gives a new vector table, a write takes one.
Vec3 OBB::*const kFields[] = {&OBB::_center, &OBB::_xAxis, &OBB::_yAxis, &OBB::_zAxis, &OBB::_extents};
// Entry i here, in kFields and in both name arrays below belongs to the same field. A new field
// needs an entry at the same index in each, plus one in the two function arrays and a higher loop
// bound in pushFieldTable.
const char* const kFieldNames[] = {"_center", "_xAxis", "_yAxis", "_zAxis", "_extents"};
const char* const kGetterNames[] = {"lua_gx_3d_get_OBB_center", "lua_gx_3d_get_OBB_xAxis",
                                    "lua_gx_3d_get_OBB_yAxis", "lua_gx_3d_get_OBB_zAxis",
                                    "lua_gx_3d_get_OBB_extents"};
const char* const kSetterNames[] = {"lua_gx_3d_set_OBB_center", "lua_gx_3d_set_OBB_xAxis",
                                    "lua_gx_3d_set_OBB_yAxis", "lua_gx_3d_set_OBB_zAxis",
                                    "lua_gx_3d_set_OBB_extents"};

// The index is a template argument because a plain lua_CFunction carries no data: each
// instantiation is a separate function bound to one field.
template <int Field> int getField(lua_State* L) {
    OBB* box = luaval_to_self<OBB>(L, kOBBType, "self", kGetterNames[Field], true);
    vec3_to_luaval(L, box->*kFields[Field]);
    return 1;
}

// Expects exactly the box and the new value on the stack, and assigns only after the value was
// converted.
template <int Field> int setField(lua_State* L) {
    OBB* box = luaval_to_self<OBB>(L, kOBBType, "self", kSetterNames[Field], true);
    Vec3 value;
    if (lua_gettop(L) != 2 || !luaval_to_vec3(L, 2, &value, "gx.OBB"))
        return bindingArgumentError(L, kSetterNames[Field], nullptr);
    box->*kFields[Field] = value;
    return 0;
}

const lua_CFunction kGetters[] = {getField<0>, getField<1>, getField<2>, getField<3>, getField<4>};
const lua_CFunction kSetters[] = {setField<0>, setField<1>, setField<2>, setField<3>, setField<4>};

// The mask for "new" has bits 0, 1 and 2 set, matching the zero, one or two values that newBox
// tells apart.
const LuaFunction kOBBFunctions[] = {
    LuaFunction("new", newBox).onTable().counts(0b111, 2, "gx.OBB:new", LuaCountText::N2),
    LuaFunction("reset", resetBox)
        .object("cobj", "lua_gx_3d_OBB_reset")
        .count(0, "gx.OBB:reset", LuaCountText::N2),
    LuaFunction("set", setBox).object("cobj", "lua_gx_3d_OBB_set").count(5, "gx.OBB:set", LuaCountText::N2),
    LuaFunction("transform", transformBox)
        .object("cobj", "lua_gx_3d_OBB_transform")
        .count(1, "gx.OBB:transform", LuaCountText::N2),
    LuaFunction("containPoint", containPoint)
        .object("cobj", "lua_gx_3d_OBB_containPoint")
        .count(1, "gx.OBB:containPoint", LuaCountText::N2),
    LuaFunction("intersects", intersects)
        .object("self", "lua_gx_3d_OBB_intersects", true)
        .count(1, "gx.OBB:intersects", LuaCountText::N2),
    LuaFunction("getCorners", getCorners)
        .object("cobj", "lua_gx_3d_OBB_getCorners")
        .count(1, "gx.OBB:getCorners", LuaCountText::N2),
};

// Stores a table of the five accessors under the key in the table at the top of the stack, which
// must be the class table. Each raw set pops its key and value, so the stack ends as it began.
// tolua++ looks up field reads under ".get" and writes under ".set".
void pushFieldTable(lua_State* L, const char* key, const lua_CFunction* functions) {
    lua_pushstring(L, key);
    lua_newtable(L);
    for (int i = 0; i < 5; ++i) {
        lua_pushstring(L, kFieldNames[i]);
        LuaBinding::push(L, functions[i], kFieldNames[i]);
        lua_rawset(L, -3);
    }
    lua_rawset(L, -3);
}

} // namespace

// The order counts: the user type must exist before the class is declared, and the functions,
// fields and collector go in while the class table is on top. Each begun module is ended, and the
// last pop removes the globals.
void LuaOBBBinding::registerClass(lua_State* L) {
    tolua_usertype(L, kOBBType);
    // The module calls work on the table at the top: the globals.
    lua_getglobal(L, "_G");
    tolua_module(L, "gx", 0);
    tolua_beginmodule(L, "gx");
    tolua_cclass(L, "OBB", kOBBType, "", nullptr);
    tolua_beginmodule(L, "OBB");
    LuaBinding::registerInTable(L, -1, kOBBFunctions);
    pushFieldTable(L, ".get", kGetters);
    pushFieldTable(L, ".set", kSetters);
    LuaBinding::setCollector(L, collectBox);
    tolua_endmodule(L);
    tolua_endmodule(L);
    lua_pop(L, 1);
    scriptTypeByClassName["OBB"] = kOBBType;
}

} // namespace gx
