/*
 * Lets scripts create, change and test rays through tolua++. A new ray is a heap object owned by
 * the Lua collector, which deletes it through the function registered with the class. Methods
 * convert their stack arguments first and act on the ray afterwards, and the two fields are
 * reached through separate getter and setter functions. The registration at the end builds the
 * class table from these parts.
 */
#include "scripting/LuaRayBinding.h"

#include <lua.hpp>
#include <tolua++.h>

#include "3d/OBB.h"
#include "3d/Ray.h"
#include "math/Mat4.h"
#include "scripting/LuaBinding.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptTypeMaps.h"
#include "scripting/ScriptValueConversions.h"

namespace gx {

namespace {

constexpr const char* kRayScriptType = "gx.Ray";

// new(): from the origin along +z; new(origin, direction).
int newRay(lua_State* L) {
    // Stays as default constructed when the script passes no values.
    Ray ray;
    // Three stack entries mean the class table and two vectors.
    if (lua_gettop(L) == 3) {
        Vec3 origin, direction;
        if (!luaval_to_vec3(L, 2, &origin, "gx.Ray:new") || !luaval_to_vec3(L, 3, &direction, "gx.Ray:new"))
            return bindingArgumentError(L, "lua_gx_3d_Ray_new", nullptr);
        ray.set(origin, direction);
    }
    // The heap copy is made only after the arguments were read, so an argument error leaves no ray
    // behind without an owner. The registration that follows hands it to the collector.
    tolua_pushusertype(L, new Ray(ray), kRayScriptType);
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

int collectRay(lua_State* L) {
    delete static_cast<Ray*>(LuaBinding::toObject(L, 1));
    return 0;
}

// Both vectors must convert before the ray changes, so a bad direction does not leave a new origin
// behind.
int setRay(lua_State* L) {
    Ray* ray = luaval_to_self<Ray>(L, kRayScriptType, "lua_gx_3d_Ray_set");
    Vec3 origin, direction;
    if (!luaval_to_vec3(L, 2, &origin, "gx.Ray:set") || !luaval_to_vec3(L, 3, &direction, "gx.Ray:set"))
        return bindingArgumentError(L, "lua_gx_3d_Ray_set", nullptr);
    ray->set(origin, direction);
    return 0;
}

int transformRay(lua_State* L) {
    Ray* ray = luaval_to_self<Ray>(L, kRayScriptType, "lua_gx_3d_Ray_transform");
    Mat4 matrix;
    if (!luaval_to_mat4(L, 2, &matrix, "gx.Ray:transform"))
        return bindingArgumentError(L, "lua_gx_3d_Ray_transform", nullptr);
    ray->transform(matrix);
    return 0;
}

// The hit and the distance along the ray.
int rayIntersects(lua_State* L) {
    Ray* ray = luaval_to_self<Ray>(L, kRayScriptType, "self", "lua_gx_3d_Ray_intersects", true);
    if (!LuaBinding::isOfType(L, 2, "gx.OBB"))
        return bindingArgumentError(L, "lua_gx_3d_Ray_intersects", nullptr);
    auto* box = static_cast<OBB*>(tolua_tousertype(L, 2, nullptr));
    if (box == nullptr)
        return bindingNullArgument(L, "gx.Ray:intersects", 1, "box", "gx.OBB");
    // Both results are returned on a miss too. The distance is then 0 unless the test wrote
    // another value, so a script must look at the first result before using the second.
    float distance = 0.0f;
    const bool hit = ray->intersects(*box, &distance);
    lua_pushboolean(L, hit);
    lua_pushnumber(L, distance);
    return 2;
}

// Pushes the origin as a new table, so changing that table in a script does not move the ray; only
// assigning the field does.
int getRayOrigin(lua_State* L) {
    vec3_to_luaval(L,
                   luaval_to_self<Ray>(L, kRayScriptType, "self", "lua_gx_3d_get_Ray_origin", true)->_origin);
    return 1;
}

int getRayDirection(lua_State* L) {
    vec3_to_luaval(
        L, luaval_to_self<Ray>(L, kRayScriptType, "self", "lua_gx_3d_get_Ray_direction", true)->_direction);
    return 1;
}

// Plain field writes, as the fields are: a direction written here is not normalised.
int setRayOrigin(lua_State* L) {
    Ray* ray = luaval_to_self<Ray>(L, kRayScriptType, "self", "lua_gx_3d_set_Ray_origin", true);
    Vec3 value;
    if (lua_gettop(L) != 2 || !luaval_to_vec3(L, 2, &value, "gx.Ray"))
        return bindingArgumentError(L, "lua_gx_3d_set_Ray_origin", nullptr);
    ray->_origin = value;
    return 0;
}

int setRayDirection(lua_State* L) {
    Ray* ray = luaval_to_self<Ray>(L, kRayScriptType, "self", "lua_gx_3d_set_Ray_direction", true);
    Vec3 value;
    if (lua_gettop(L) != 2 || !luaval_to_vec3(L, 2, &value, "gx.Ray"))
        return bindingArgumentError(L, "lua_gx_3d_set_Ray_direction", nullptr);
    ray->_direction = value;
    return 0;
}

// The mask for "new" has bits 0 and 2 set: no values or two. A single value has no meaning in
// newRay, which would treat it like none.
const LuaFunction kRayFunctions[] = {
    LuaFunction("new", newRay).onTable().counts(0b101, 0, "gx.Ray:new", LuaCountText::N2),
    LuaFunction("set", setRay).object("cobj", "lua_gx_3d_Ray_set").count(2, "gx.Ray:set", LuaCountText::N2),
    LuaFunction("transform", transformRay)
        .object("cobj", "lua_gx_3d_Ray_transform")
        .count(1, "gx.Ray:transform", LuaCountText::N2),
    LuaFunction("intersects", rayIntersects)
        .object("self", "lua_gx_3d_Ray_intersects", true)
        .count(1, "gx.Ray:intersects", LuaCountText::N2),
};

// Fills one accessor table and stores it under the key in the class table, which must be on top of
// the stack. Inside, index -3 is the new table; at the last raw set it is the class table.
void pushRayFields(lua_State* L, const char* key, lua_CFunction origin, lua_CFunction direction) {
    lua_pushstring(L, key);
    lua_newtable(L);
    lua_pushstring(L, "_origin");
    LuaBinding::push(L, origin, "_origin");
    lua_rawset(L, -3);
    lua_pushstring(L, "_direction");
    LuaBinding::push(L, direction, "_direction");
    lua_rawset(L, -3);
    lua_rawset(L, -3);
}

} // namespace

// The user type comes before the class declaration, and the functions, field tables and collector
// are added while the class table is on top. The two module ends and the pop restore the stack to
// its height on entry.
void LuaRayBinding::registerClass(lua_State* L) {
    tolua_usertype(L, kRayScriptType);
    // The module calls work on the table at the top: the globals.
    lua_getglobal(L, "_G");
    tolua_module(L, "gx", 0);
    tolua_beginmodule(L, "gx");
    tolua_cclass(L, "Ray", kRayScriptType, "", nullptr);
    tolua_beginmodule(L, "Ray");
    LuaBinding::registerInTable(L, -1, kRayFunctions);
    pushRayFields(L, ".get", getRayOrigin, getRayDirection);
    pushRayFields(L, ".set", setRayOrigin, setRayDirection);
    LuaBinding::setCollector(L, collectRay);
    tolua_endmodule(L);
    tolua_endmodule(L);
    lua_pop(L, 1);
    scriptTypeByClassName["Ray"] = kRayScriptType;
}

} // namespace gx
