#include "scripting/Lua3DBindings.h"

#include <lua.hpp>

#include <string>
#include <vector>

#include "3d/Bundle3D.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaOBBBinding.h"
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

const LuaFunction kBundleFunctions[] = {
    LuaFunction("getTrianglesList", getTrianglesList)
        .onTable()
        .count(1, "gx.Bundle3D:getTrianglesList", LuaCountText::N3),
};

} // namespace

void Lua3DBindings::registerFunctions(lua_State* L) {
    LuaBinding::registerInClass(L, "gx.Bundle3D", kBundleFunctions);
    LuaOBBBinding::registerClass(L);
}

} // namespace gx
