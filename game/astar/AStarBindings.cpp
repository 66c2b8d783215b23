/*
 * Gives Lua scripts two operations on the A* classes: requesting a grid with a callback, and
 * reading one cell as a table. A request wraps the script's function in a GridHandler, which the
 * registry's completion callback keeps alive until the grid, or nil, is handed to the script. The
 * functions are attached to their classes by registerAStarManualBindings.
 */
#include "game/astar/AStarBindings.h"

#include <memory>
#include <string>
#include <utility>

#include <lua.hpp>

#include "game/astar/AStarCellData.h"
#include "game/astar/AStarGrid.h"
#include "game/astar/MapAStar.h"
#include "base/ScriptEngineHolder.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaStack.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/ScriptValueConversions.h"

namespace {

// The script function of one grid request: let go of once it has been called, or when the
// request is dropped uncalled (the registry destroyed at a soft restart), on the script's
// thread; a state that closes first takes it with it.
class GridHandler {
public:
    explicit GridHandler(int id) : _id(id) {}
    ~GridHandler() { release(std::exchange(_id, 0)); }
    GridHandler(const GridHandler&) = delete;
    GridHandler& operator=(const GridHandler&) = delete;

    void call(AStarGrid* grid) {
        // The id is taken out before the script runs, so a second call, or the destructor
        // afterwards, finds 0 and neither runs nor releases the function again.
        const int id = std::exchange(_id, 0);
        if (id == 0 || !gx::LuaEngine::hasInstance())
            return;
        gx::LuaStack* stack = gx::LuaEngine::getInstance()->getLuaStack();
        if (grid != nullptr)
            stack->pushObject(grid, "AStarGrid");
        else
            stack->pushNil();
        stack->executeFunctionByHandler(id, 1);
        release(id);
    }

private:
    static void release(int id) {
        // A Lua state must not be entered from two threads at once, so off the script's thread
        // nothing is released here.
        if (id != 0 && gx::LuaEngine::hasInstance() && !gx::ScriptEngineHolder::isOffScriptThread())
            gx::LuaEngine::getInstance()->removeScriptHandler(id);
    }

    int _id;
};

int lua_kel_util_MapAStar_getAStarAsync(lua_State* L) {
    auto* registry = gx::luaval_to_self<MapAStar>(L, "MapAStar", "lua_kel_util_MapAStar_getAStarAsync");
    unsigned int mapId = 0;
    std::string fileName;
    const bool converted = gx::luaval_to_uint32(L, 2, &mapId, "lua_kel_util_MapAStar_getAStarAsync") &&
                           gx::luaval_to_std_string(L, 3, &fileName, "lua_kel_util_MapAStar_getAStarAsync");
    if (!converted)
        return luaL_error(L, "invalid arguments in function 'lua_kel_util_MapAStar_getAStarAsync'");
    // The handler cannot be copied but the lambda below can, so its copies share one handler and
    // the last to go releases the function. A fourth argument that is not a function gives id 0:
    // the request is still made, and its call does nothing.
    auto handler =
        std::make_shared<GridHandler>(lua_isfunction(L, 4) ? gx::ScriptRefMaps::referenceFunction(L, 4) : 0);
    registry->getAStarAsync(mapId, fileName, [handler](AStarGrid* grid) { handler->call(grid); });
    return 0;
}

int lua_kel_util_AStarGrid_getCellData(lua_State* L) {
    auto* grid = gx::luaval_to_self<AStarGrid>(L, "AStarGrid", "lua_kel_util_AStarGrid_getCellData");
    int x = 0, y = 0;
    if (!gx::luaval_to_int32(L, 2, &x, "lua_kel_util_AStarGrid_getCellData") ||
        !gx::luaval_to_int32(L, 3, &y, "lua_kel_util_AStarGrid_getCellData"))
        return luaL_error(L, "invalid arguments in function 'lua_kel_util_AStarGrid_getCellData'");
    // The cell still belongs to the grid, so its values are copied into a new Lua table instead of
    // handing out the pointer.
    const AStarCellData* cell = grid->getCellData(x, y);
    if (cell == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    lua_createtable(L, 0, 4);
    lua_pushnumber(L, cell->permit);
    lua_setfield(L, -2, "permit");
    // Pushed with its length, so a zero byte inside the data does not cut the string short.
    lua_pushlstring(L, cell->bossData.data(), cell->bossData.size());
    lua_setfield(L, -2, "bossData");
    lua_pushlstring(L, cell->funcData.data(), cell->funcData.size());
    lua_setfield(L, -2, "funcData");
    lua_pushnumber(L, cell->cover);
    lua_setfield(L, -2, "cover");
    return 1;
}

const gx::LuaFunction kMapAStar[] = {
    gx::LuaFunction("getAStarAsync", lua_kel_util_MapAStar_getAStarAsync)
        .object("cobj", "lua_kel_util_MapAStar_getAStarAsync")
        .count(3, "MapAStar:getAStarAsync", gx::LuaCountText::N2),
};

const gx::LuaFunction kAStarGrid[] = {
    gx::LuaFunction("getCellData", lua_kel_util_AStarGrid_getCellData)
        .object("cobj", "lua_kel_util_AStarGrid_getCellData")
        .count(2, "AStarGrid:getCellData", gx::LuaCountText::N2),
};

} // namespace

void registerAStarManualBindings(lua_State* L) {
    gx::LuaBinding::registerInClass(L, "MapAStar", kMapAStar);
    gx::LuaBinding::registerInClass(L, "AStarGrid", kAStarGrid);
    // Empties the whole stack, so the caller must not keep values on it across this call.
    lua_settop(L, 0);
}
