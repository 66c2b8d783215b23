/*
 * Binds the tile map calls that need more than a plain conversion: two results from one call, a
 * table copied into a cell array, a refused size turned into a script error. Each function takes
 * its object from position 1, returns nothing when that is of another class, and converts its
 * arguments from position 2 on. The function tables tie them to script names, and the register
 * methods put those into class tables that must exist by then.
 */
#include "scripting/LuaTMXBindings.h"

#include <lua.hpp>

#include <cstdint>
#include <cstdlib>

#include "base/Ref.h"
#include "scripting/LuaBinding.h"
#include "scripting/ScriptValueConversions.h"
#include "tilemaps/FastTMXLayer.h"
#include "tilemaps/TMXLayer.h"
#include "tilemaps/TMXTiledMap.h"

namespace gx {

namespace {

// Taken as a Ref first, then cast down at run time: null or an object of another class comes out
// as null, which the callers test.
template <class T> T* receiver(lua_State* L) {
    return dynamic_cast<T*>(static_cast<Ref*>(LuaBinding::toObject(L, 1)));
}

// Left undefined for other classes, so using setLayerSize with a third layer type does not compile
// until its name for the error texts is added.
template <class Layer> struct LayerNames;
template <> struct LayerNames<TMXLayer> {
    static constexpr const char* setLayerSize = "gx.TMXLayer:setLayerSize";
};
template <> struct LayerNames<experimental::TMXLayer> {
    static constexpr const char* setLayerSize = "gxexp.TMXLayer:setLayerSize";
};

// Position [, flags]: the gid without its flags, then the flags (0 without the second
// argument); nothing when an argument does not convert. For the classic and the fast layer.
template <class Layer> int getTileGIDAt(lua_State* L) {
    auto* layer = receiver<Layer>(L);
    if (!layer)
        return 0;
    Vec2 position;
    if (!luaval_to_vec2(L, 2, &position))
        return 0;
    std::uint32_t flags = 0;
    std::uint32_t gid = 0;
    // The count includes the layer at position 1, so 3 means a second argument was given. It must
    // convert to a number, but its value is dropped; the flags returned are the layer's.
    if (lua_gettop(L) >= 3) {
        unsigned int given = 0;
        if (!luaval_to_uint32(L, 3, &given))
            return 0;
        gid = layer->getTileGIDAt(position, &flags);
    } else {
        gid = layer->getTileGIDAt(position);
    }
    lua_pushnumber(L, lua_Number(gid));
    lua_pushnumber(L, lua_Number(flags));
    return 2;
}

// One gid per cell, row by row; the layer owns the new cells.
int setTiles(lua_State* L) {
    auto* layer = receiver<TMXLayer>(L);
    if (!layer)
        return 0;
    if (!lua_istable(L, 2))
        return luaL_error(
            L, "gx.TMXLayer:setTiles: argument 1 ('tiles') is %s; a table of one gid per cell is needed",
            luaL_typename(L, 2));
    const std::size_t length = lua_objlen(L, 2);
    // A table of another length would leave cells unread or be read past its end.
    if (length != layer->getTileCount())
        return luaL_error(L, "gx.TMXLayer:setTiles: argument 1 ('tiles') has %d gids; the layer has %d cells",
                          int(length), int(layer->getTileCount()));
    // Allocated after the type and length tests, whose errors do not return and would leak it.
    // Memory from malloc has to be given back with free.
    auto* tiles = static_cast<std::uint32_t*>(std::malloc(length * sizeof(std::uint32_t)));
    if (!tiles)
        return luaL_error(L, "Allocate uint32_t array in the lua_gx_TMXLayer_setTiles failed!");
    for (std::size_t i = 0; i < length; ++i) {
        // Script tables count from 1 and cells from 0: entry 1 goes to tiles[0].
        lua_rawgeti(L, 2, int(i + 1));
        // Starts at 0 for each entry: the conversion's result is not tested, and a gid must not
        // carry over from the cell before.
        unsigned int gid = 0;
        luaval_to_uint32(L, -1, &gid);
        tiles[i] = gid;
        lua_pop(L, 1);
    }
    layer->setTiles(tiles);
    // Leaves only the layer, so the call returns it and can be chained.
    lua_settop(L, 1);
    return 1;
}

// (size): the layer's size; refused with an error while the layer holds cells of another
// size, for the classic and the fast layer alike.
template <class Layer> int setLayerSize(lua_State* L) {
    auto* layer = receiver<Layer>(L);
    if (!layer)
        return 0;
    Size size;
    if (!luaval_to_size(L, 2, &size))
        return luaL_error(L, "%s: argument 1 ('size') is not a size", LayerNames<Layer>::setLayerSize);
    if (!layer->setLayerSize(size))
        return luaL_error(L, "%s: argument 1 ('size') is %fx%f; the layer holds cells of %fx%f",
                          LayerNames<Layer>::setLayerSize, double(size.width), double(size.height),
                          double(layer->getLayerSize().width), double(layer->getLayerSize().height));
    return 0;
}

// A tile without properties gives nil.
int getPropertiesForGID(lua_State* L) {
    auto* map = receiver<TMXTiledMap>(L);
    if (!map)
        return 0;
    int gid = 0;
    if (!luaval_to_int32(L, 2, &gid))
        return 0;
    // The conversion may push nothing. Without this height the single result would then be the gid
    // argument, the value left on top.
    const int top = lua_gettop(L);
    gxvalue_to_luaval(L, map->getPropertiesForGID(gid));
    if (lua_gettop(L) == top)
        lua_pushnil(L);
    return 1;
}

// Bit n stands for n arguments: bits 1 and 2 are set, so a position alone or with the second
// argument.
constexpr std::uint32_t kOneOrTwo = 0b110;

const LuaFunction kLayerFunctions[] = {
    LuaFunction("getTileGIDAt", getTileGIDAt<TMXLayer>)
        .object("cobj", "lua_gx_TMXLayer_getTileGIDAt")
        .counts(kOneOrTwo, 1, "gx.TMXLayer:getTileGIDAt", LuaCountText::N2),
    LuaFunction("setTiles", setTiles)
        .object("cobj", "lua_gx_TMXLayer_setTiles")
        .count(1, "gx.TMXLayer:setTiles", LuaCountText::N2),
    LuaFunction("setLayerSize", setLayerSize<TMXLayer>)
        .object("cobj", "lua_gx_TMXLayer_setLayerSize")
        .count(1, "gx.TMXLayer:setLayerSize", LuaCountText::N2),
};

// setTiles is bound for the classic layer alone, as its receiver is fixed to that class.
const LuaFunction kFastLayerFunctions[] = {
    LuaFunction("getTileGIDAt", getTileGIDAt<experimental::TMXLayer>)
        .object("cobj", "lua_gx_experimental_TMXLayer_getTileGIDAt")
        .counts(kOneOrTwo, 1, "gxexp.TMXLayer:getTileGIDAt", LuaCountText::N2),
    LuaFunction("setLayerSize", setLayerSize<experimental::TMXLayer>)
        .object("cobj", "lua_gxexp_TMXLayer_setLayerSize")
        .count(1, "gxexp.TMXLayer:setLayerSize", LuaCountText::N2),
};

const LuaFunction kMapFunctions[] = {
    LuaFunction("getPropertiesForGID", getPropertiesForGID)
        .object("cobj", "lua_gx_TMXTiledMap_getPropertiesForGID")
        .count(1, "gx.TMXTiledMap:getPropertiesForGID", LuaCountText::N2),
};

} // namespace

void LuaTMXBindings::registerFunctions(lua_State* L) {
    LuaBinding::registerInClass(L, "gx.TMXLayer", kLayerFunctions);
    LuaBinding::registerInClass(L, "gx.TMXTiledMap", kMapFunctions);
}

void LuaTMXBindings::registerExperimentalFunctions(lua_State* L) {
    LuaBinding::registerInClass(L, "gxexp.TMXLayer", kFastLayerFunctions);
}

} // namespace gx
