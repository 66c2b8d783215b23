// The tile sprites a tile layer hands out (getTileAt) taken away by a script through every
// removal route, and the layer asked for its tiles, edited and drawn afterwards. Both the
// classic layer (a sprite batch) and the fast one are driven the same way.
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "GLScriptingTestSupport.h"
#include "TestPaths.h"
#include "scripting/LuaAudioEngine.h"
#include "scripting/LuaTMXBindings.h"
#include "scripting/ScriptObjectConversions.h"

namespace gxtest {
namespace {

struct TileLayerKind {
    const char* name;
    const char* module; // "gx" or "gxexp"
};

struct TileRoute {
    const char* name;
    const char* code; // takes `tile` (the sprite of cell (1, 1)) away from `layer`
};

const TileLayerKind kKinds[] = {{"Classic", "gx"}, {"Fast", "gxexp"}};

const TileRoute kTileRoutes[] = {
    {"removeChild", "layer:removeChild(tile)"},
    {"removeChildWithoutCleanup", "layer:removeChild(tile, false)"},
    {"byTag", "layer:removeChildByTag(tile:getTag())"},
    {"byName", "tile:setName('t') layer:removeChildByName('t')"},
    {"tagChangedFirst", "tile:setTag(999) layer:removeChild(tile)"},
    {"tagChangedThenByTag", "tile:setTag(999) layer:removeChildByTag(999)"},
    {"removeAllChildren", "layer:removeAllChildren()"},
    {"removeAllChildrenWithCleanup", "layer:removeAllChildrenWithCleanup(false)"},
    {"removeFromParent", "tile:removeFromParent()"},
    {"removeFromParentAndCleanup", "tile:removeFromParentAndCleanup(false)"},
    {"tagChangedOnly", "tile:setTag(999)"},
};

struct TileCase {
    const TileLayerKind* kind;
    const TileRoute* route;
};

std::vector<TileCase> tileCases() {
    std::vector<TileCase> cases;
    for (const TileLayerKind& kind : kKinds)
        for (const TileRoute& route : kTileRoutes)
            cases.push_back({&kind, &route});
    return cases;
}

class TileSpritesTest : public GLScriptingTest, public ::testing::WithParamInterface<TileCase> {
protected:
    void SetUp() override {
        GLScriptingTest::SetUp();
        if (HasFatalFailure())
            return;
        gx::registerAudioEngineManualBindings(L);
        gx::LuaTMXBindings::registerExperimentalFunctions(L);
        scene = gx::Scene::create();
        director->runWithScene(scene);
        gx::object_to_luaval(L, "gx.Scene", scene);
        lua_setglobal(L, "scene");
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            director->mainLoop(1.0f / 60);
    }

    gx::Scene* scene = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Routes, TileSpritesTest, ::testing::ValuesIn(tileCases()), [](const auto& info) {
    return std::string(info.param.kind->name) + "_" + info.param.route->name;
});

} // namespace

TEST_P(TileSpritesTest, TheLayerForgetsATileSpriteThatLeftIt) {
    const TileCase& c = GetParam();
    run(std::string("map = ") + c.kind->module +
        ".TMXTiledMap:create('" VOSTEL_TEST_DATA "/tilemaps/ortho.tmx')\n"
        "scene:addChild(map)\n"
        "layer = map:getLayer('ground')\n"
        "at = {x = 1, y = 1}\n"
        "gid = layer:getTileGIDAt(at)\n"
        "tile = layer:getTileAt(at)\n"
        "layer:getTileAt({x = 2, y = 1})");
    ASSERT_EQ(eval("return gid > 0, tile ~= nil"), "true true");
    frames(1);
    run(c.route->code);
    run("tile = nil collectgarbage()");
    frames(2);
    // What the next calls and frames do with the cell: fetch it, edit it, clear it, draw it.
    run("local again = layer:getTileAt(at)\n"
        "if again then again:setOpacity(100) end\n"
        "layer:getTileGIDAt(at)\n"
        "layer:setTileGID(gid, at)\n"
        "layer:setTileGID(gid + 1, at)\n"
        "layer:getTileAt({x = 2, y = 1})\n"
        "layer:setTileGID(gid, {x = 2, y = 1})");
    frames(2);
    run("layer:removeTileAt(at) layer:removeTileAt({x = 2, y = 1})\n"
        "layer:setTileGID(gid, at) layer:getTileAt(at)");
    frames(2);
    // A sprite of the cell, when there is one now, is the layer's own child.
    EXPECT_EQ(eval("local t = layer:getTileAt(at) return t == nil or t:getParent() == layer"), "true");
    run("map:removeFromParent() map = nil layer = nil collectgarbage()");
    frames(1);
}

} // namespace gxtest
