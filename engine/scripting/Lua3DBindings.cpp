#include "scripting/Lua3DBindings.h"

#include <lua.hpp>

#include <string>
#include <vector>

#include "3d/Bone3D.h"
#include "3d/Bundle3D.h"
#include "3d/Camera.h"
#include "3d/Terrain.h"
#include "actions/Animate3D.h"
#include "base/ClampedInt.h"
#include "base/Log.h"
#include "event/EventCustom.h"
#include "math/Size.h"
#include "scripting/LuaAABBBinding.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaOBBBinding.h"
#include "scripting/LuaRayBinding.h"
#include "scripting/LuaSprite3DBindings.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/ScriptValueConversions.h"

namespace gx {

namespace {

// Model path: an array of the positions of every triangle corner, as vector tables.
int getTrianglesList(lua_State* L) {
    std::string path;
    if (!luaval_to_std_string(L, 2, &path, "gx.Bundle3D:getTrianglesList"))
        return luaL_error(L, "invalid arguments in function 'lua_gx_3d_Bundle3D_getTrianglesList'");
    std_vector_vec3_to_luaval(L, Bundle3D::getTrianglesList(path));
    return 1;
}

// (): a new reader, owned by its script value as one `new` made: a script that never
// destroys it leaves it to the collector.
int createBundle(lua_State* L) {
    Bundle3D* bundle = Bundle3D::createBundle();
    if (bundle == nullptr)
        return luaL_error(L, "gx.Bundle3D:createBundle: out of memory");
    tolua_pushusertype(L, bundle, "gx.Bundle3D");
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

// (reader): deletes it. A reader that `new` or createBundle made is owned by its script value, so the
// value is cut first: its collector must not delete it again, and a later call on it reads
// a dead object instead of freed memory.
int destroyBundle(lua_State* L) {
    if (lua_isnil(L, 2))
        return 0;
    if (!LuaBinding::isOfType(L, 2, "gx.Bundle3D") || lua_touserdata(L, 2) == nullptr)
        return luaL_error(L, "invalid arguments in function 'lua_gx_Bundle3D_destroyBundle'");
    auto** box = static_cast<Bundle3D**>(lua_touserdata(L, 2));
    Bundle3D* bundle = *box;
    if (bundle == nullptr)
        return 0;
    ScriptRefMaps::cutValue(L, bundle, "gx.Bundle3D");
    Bundle3D::destroyBundle(bundle);
    return 0;
}

// (point): with the Director's window size; (size, point, destination): the destination's
// value is not read. Either form answers a new vector table.
int unproject(lua_State* L) {
    auto* camera = luaval_to_self<Camera>(L, "gx.Camera", "lua_gx_Camera_unproject");
    if (lua_gettop(L) == 2) {
        Vec3 source;
        if (!luaval_to_vec3(L, 2, &source, "gx.Camera:unproject"))
            return bindingArgumentError(L, "lua_gx_Camera_unproject", nullptr);
        vec3_to_luaval(L, camera->unproject(source));
        return 1;
    }
    Size size;
    Vec3 source, destination;
    if (!luaval_to_size(L, 2, &size, "gx.Camera:unproject") ||
        !luaval_to_vec3(L, 3, &source, "gx.Camera:unproject") ||
        !luaval_to_vec3(L, 4, &destination, "gx.Camera:unproject"))
        return bindingArgumentError(L, "lua_gx_Camera_unproject", nullptr);
    camera->unproject(size, &source, &destination);
    vec3_to_luaval(L, destination);
    return 1;
}

// Reads a number field of the table at the stack top; the default when it is absent.
double numberField(lua_State* L, const char* key, double fallback) {
    lua_getfield(L, -1, key);
    const double value = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : fallback;
    lua_pop(L, 1);
    return value;
}

std::string stringField(lua_State* L, const char* key) {
    lua_getfield(L, -1, key);
    std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return value;
}

// The terrain data table at index; missing keys take the script defaults.
bool luaval_to_terrain_data(lua_State* L, int index, Terrain::TerrainData* data) {
    if (!lua_istable(L, index))
        return false;
    lua_pushvalue(L, index);
    data->_chunkSize = Size(32, 32);
    lua_getfield(L, -1, "_chunkSize");
    if (lua_istable(L, -1))
        luaval_to_size(L, lua_gettop(L), &data->_chunkSize, "gx.Terrain:create");
    lua_pop(L, 1);
    data->_heightMapSrc = stringField(L, "_heightMapSrc");
    data->_alphaMapSrc = stringField(L, "_alphaMapSrc");
    for (Terrain::DetailMap& map : data->_detailMaps)
        map._detailMapSize = 0.0f;
    lua_getfield(L, -1, "_detailMaps");
    if (lua_istable(L, -1)) {
        const int given = int(lua_objlen(L, -1));
        // The record has room for four.
        if (given > 4)
            log("gx.Terrain:create: %d detail maps given, the first 4 used", given);
        for (int i = 0; i < given && i < 4; ++i) {
            lua_rawgeti(L, -1, i + 1);
            if (lua_istable(L, -1)) {
                data->_detailMaps[i]._detailMapSrc = stringField(L, "_detailMapSrc");
                data->_detailMaps[i]._detailMapSize = float(numberField(L, "_detailMapSize", 0.0));
            }
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    data->_mapHeight = float(numberField(L, "_mapHeight", 2.0));
    data->_mapScale = float(numberField(L, "_mapScale", 0.1));
    data->_detailMapAmount = clampedInt(numberField(L, "_detailMapAmount", 0.0));
    data->_skirtHeightRatio = float(numberField(L, "_skirtHeightRatio", 1.0));
    lua_pop(L, 1);
    return true;
}

// (data table [, crack-fix mode = 1]): the terrain, or nil when its height map is refused.
int createTerrain(lua_State* L) {
    Terrain::TerrainData data;
    int mode = Terrain::NEIGHBOUR_LOD;
    if (!luaval_to_terrain_data(L, 2, &data) ||
        (lua_gettop(L) == 3 && !luaval_to_int32(L, 3, &mode, "gx.Terrain:create")))
        return luaL_error(L, "invalid arguments in function 'lua_gx_3d_Terrain_create'");
    if (mode != Terrain::SKIRT && mode != Terrain::NEIGHBOUR_LOD)
        return luaL_error(L, "invalid arguments in function 'lua_gx_3d_Terrain_create'");
    object_to_luaval(L, "gx.Terrain", Terrain::create(data, Terrain::CrackFixMode(mode)));
    return 1;
}

// ({x, y}), ({x, y}, normal table), (x, z), (x, z, normal table): the height, and the
// normal as a vector table where one is passed.
int getTerrainHeight(lua_State* L) {
    auto* terrain = luaval_to_self<Terrain>(L, "gx.Terrain", "lua_gx_3d_Terrain_getHeight");
    const int values = lua_gettop(L);
    Vec2 position;
    if (values == 2 && luaval_to_vec2(L, 2, &position, "gx.Terrain:getHeight")) {
        lua_pushnumber(L, terrain->getHeight(position));
        return 1;
    }
    if (values == 3 && lua_istable(L, 2) && lua_istable(L, 3) &&
        luaval_to_vec2(L, 2, &position, "gx.Terrain:getHeight")) {
        Vec3 normal;
        lua_pushnumber(L, terrain->getHeight(position, &normal));
        vec3_to_luaval(L, normal);
        return 2;
    }
    double x = 0.0, z = 0.0;
    if (values == 3 && luaval_to_number(L, 2, &x, "gx.Terrain:getHeight") &&
        luaval_to_number(L, 3, &z, "gx.Terrain:getHeight")) {
        lua_pushnumber(L, terrain->getHeight(float(x), float(z)));
        return 1;
    }
    if (values == 4 && lua_istable(L, 4) && luaval_to_number(L, 2, &x, "gx.Terrain:getHeight") &&
        luaval_to_number(L, 3, &z, "gx.Terrain:getHeight")) {
        Vec3 normal;
        lua_pushnumber(L, terrain->getHeight(float(x), float(z), &normal));
        vec3_to_luaval(L, normal);
        return 2;
    }
    return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d \n", "gx.Terrain:getHeight",
                      values - 1, 2);
}

// (parent or nil): a parent that is the bone itself or below it is refused, as the bone
// would read its world matrix from itself.
int setBoneParent(lua_State* L) {
    auto* bone = luaval_to_self<Bone3D>(L, "gx.Bone3D", "lua_gx_Bone3D_setParent");
    Bone3D* parent = nullptr;
    tolua_Error error{};
    if (!luaval_to_object(L, 2, "gx.Bone3D", &parent, &error))
        return bindingArgumentError(L, "lua_gx_Bone3D_setParent", &error);
    if (!bone->setParent(parent))
        return luaL_error(L, "gx.Bone3D:setParent: argument 1 ('parent') is the bone itself or a bone below "
                             "it; a bone cannot be its own ancestor");
    return 0;
}

// (bone): the bone itself or one above it in the children is refused, as marking the tree
// dirty would go round without end.
int addChildBone(lua_State* L) {
    auto* bone = luaval_to_self<Bone3D>(L, "gx.Bone3D", "lua_gx_Bone3D_addChildBone");
    Bone3D* child = nullptr;
    tolua_Error error{};
    if (!luaval_to_object(L, 2, "gx.Bone3D", &child, &error))
        return bindingArgumentError(L, "lua_gx_Bone3D_addChildBone", &error);
    if (child == nullptr)
        return bindingNullArgument(L, "gx.Bone3D:addChildBone", 1, "bone", "gx.Bone3D");
    if (!bone->addChildBone(child))
        return luaL_error(L, "gx.Bone3D:addChildBone: argument 1 ('bone') is the bone itself or a bone above "
                             "it; a bone cannot be its own descendant");
    return 0;
}

// A key frame passed by a 3D animation action: {frame, target, userInfo}; nil for any
// other event, whose user data is not such a record.
int getAnimate3DDisplayedInfo(lua_State* L) {
    auto* event =
        luaval_to_self<EventCustom>(L, "gx.EventCustom", "lua_gx_EventCustom_getAnimate3DDisplayedInfo");
    const auto* info = static_cast<const Animate3DDisplayedEventInfo*>(event->getUserData());
    if (event->getEventName() != "GXAnimate3DDisplayedNotification" || !info) {
        lua_pushnil(L);
        return 1;
    }
    lua_newtable(L);
    lua_pushinteger(L, info->frame);
    lua_setfield(L, -2, "frame");
    object_to_luaval(L, "gx.Node", info->target);
    lua_setfield(L, -2, "target");
    if (info->userInfo)
        gxvaluemap_to_luaval(L, *info->userInfo);
    else
        lua_pushnil(L);
    lua_setfield(L, -2, "userInfo");
    return 1;
}

const LuaFunction kBoneFunctions[] = {
    LuaFunction("setParent", setBoneParent)
        .object("cobj", "lua_gx_Bone3D_setParent")
        .count(1, "gx.Bone3D:setParent", LuaCountText::N2),
    LuaFunction("addChildBone", addChildBone)
        .object("cobj", "lua_gx_Bone3D_addChildBone")
        .count(1, "gx.Bone3D:addChildBone", LuaCountText::N2),
};

const LuaFunction kEventCustomFunctions[] = {
    LuaFunction("getAnimate3DDisplayedInfo", getAnimate3DDisplayedInfo)
        .object("cobj", "lua_gx_EventCustom_getAnimate3DDisplayedInfo")
        .count(0, "gx.EventCustom:getAnimate3DDisplayedInfo"),
};

const LuaFunction kTerrainFunctions[] = {
    LuaFunction("create", createTerrain).onTable().counts(0b110, 1, "gx.Terrain:create", LuaCountText::N3),
    LuaFunction("getHeight", getTerrainHeight)
        .object("cobj", "lua_gx_3d_Terrain_getHeight")
        .counts(0b1110, 2, "gx.Terrain:getHeight", LuaCountText::N2),
};

const LuaFunction kCameraFunctions[] = {
    LuaFunction("unproject", unproject)
        .object("cobj", "lua_gx_Camera_unproject")
        .counts(0b1010, 3, "gx.Camera:unproject", LuaCountText::N2),
};

const LuaFunction kBundleFunctions[] = {
    LuaFunction("getTrianglesList", getTrianglesList)
        .onTable()
        .count(1, "gx.Bundle3D:getTrianglesList", LuaCountText::N3),
    LuaFunction("createBundle", createBundle)
        .onTable()
        .count(0, "gx.Bundle3D:createBundle", LuaCountText::N2),
    LuaFunction("destroyBundle", destroyBundle)
        .onTable()
        .count(1, "gx.Bundle3D:destroyBundle", LuaCountText::N2),
};

} // namespace

void Lua3DBindings::registerFunctions(lua_State* L) {
    LuaBinding::registerInClass(L, "gx.Camera", kCameraFunctions);
    LuaBinding::registerInClass(L, "gx.Bundle3D", kBundleFunctions);
    LuaBinding::registerInClass(L, "gx.Bone3D", kBoneFunctions);
    LuaSprite3DBindings::registerFunctions(L);
    LuaBinding::registerInClass(L, "gx.Terrain", kTerrainFunctions);
    LuaBinding::registerInClass(L, "gx.EventCustom", kEventCustomFunctions);
    LuaAABBBinding::registerClass(L);
    LuaOBBBinding::registerClass(L);
    LuaRayBinding::registerClass(L);
}

} // namespace gx
