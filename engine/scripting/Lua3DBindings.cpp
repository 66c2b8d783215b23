#include "scripting/Lua3DBindings.h"

#include <lua.hpp>

#include <string>
#include <vector>

#include "3d/Bundle3D.h"
#include "3d/Camera.h"
#include "math/Size.h"
#include "scripting/LuaAABBBinding.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaOBBBinding.h"
#include "scripting/LuaRayBinding.h"
#include "scripting/LuaSprite3DBindings.h"
#include "scripting/ScriptObjectConversions.h"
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

// (point): with the Director's window size; (size, point, destination): the destination's
// value is not read. Either form answers a new vector table.
int unproject(lua_State* L) {
    auto* camera = luaval_to_self<Camera>(L, "gx.Camera", "lua_gx_Camera_unproject");
    if (lua_gettop(L) == 2) {
        Vec3 source;
        if (!luaval_to_vec3(L, 2, &source, "gx.Camera:unproject"))
            return luaL_error(L, "invalid arguments in function 'lua_gx_Camera_project'");
        vec3_to_luaval(L, camera->unproject(source));
        return 1;
    }
    Size size;
    Vec3 source, destination;
    if (!luaval_to_size(L, 2, &size, "gx.Camera:unproject") ||
        !luaval_to_vec3(L, 3, &source, "gx.Camera:unproject") ||
        !luaval_to_vec3(L, 4, &destination, "gx.Camera:unproject"))
        return 0;
    camera->unproject(size, &source, &destination);
    vec3_to_luaval(L, destination);
    return 1;
}

const LuaFunction kCameraFunctions[] = {
    LuaFunction("unproject", unproject)
        .object("cobj", "lua_gx_Camera_unproject")
        .counts(0b1010, 3, "gx.Camera:unproject", LuaCountText::N2),
};

const LuaFunction kBundleFunctions[] = {
    LuaFunction("getTrianglesList", getTrianglesList)
        .onTable()
        .count(1, "gx.Bundle3D:getTrianglesList", LuaCountText::N3),
};

} // namespace

void Lua3DBindings::registerFunctions(lua_State* L) {
    LuaBinding::registerInClass(L, "gx.Camera", kCameraFunctions);
    LuaBinding::registerInClass(L, "gx.Bundle3D", kBundleFunctions);
    LuaSprite3DBindings::registerFunctions(L);
    LuaAABBBinding::registerClass(L);
    LuaOBBBinding::registerClass(L);
    LuaRayBinding::registerClass(L);
}

} // namespace gx
