// The spx script group: its classes in "kel" and the handler ids the sprite keeps.

#include "../services/ServicesTestSupport.h"

#include "base/ScriptEngineHolder.h"
#include "game/spx/SPX_Sprite.h"
#include "scripting/LuaBinding.h"

namespace gametest {
namespace {

class KelSpxBindingsTest : public ScriptServicesTest {
protected:
    void SetUp() override {
        ScriptServicesTest::SetUp();
        // As in the game: destroyed objects hand their ids back through the installed engine.
        gx::ScriptEngineHolder::getInstance()->setScriptEngine(gx::LuaEngine::getInstance());
        run("kept = debug.getregistry()['toluafix_refid_function_mapping']\n"
            "function live() local n = 0 for _ in pairs(kept) do n = n + 1 end return n end");
    }
    void TearDown() override {
        gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
        ScriptServicesTest::TearDown();
    }
    int live() {
        run("count = live()");
        lua_getglobal(L, "count");
        const int count = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        return count;
    }
};

TEST_F(KelSpxBindingsTest, TheClassesLandInKelAndTheSpriteIsALayer) {
    run("assert(type(kel.SPX_DataCache) == 'table' and type(kel.SPX_FrameNode) == 'table')\n"
        "assert(SPX_Sprite == nil and gx.SPX_Sprite == nil)\n"
        "sprite = kel.SPX_DataCache:createSprite()\n"
        "assert(tolua.type(sprite) == 'SPX_Sprite', tolua.type(sprite))\n"
        "assert(sprite:getSource() == '' and sprite:getFrameCount() == 0)\n"
        "assert(type(sprite.setSwallowsTouches) == 'function')\n"
        "assert(sprite:getFrameNode() ~= nil and tolua.type(sprite:getFrameNode()) == 'SPX_FrameNode')\n"
        "local p = kel.SPX_DataCache:getActionKeyPoint('absent.spx', 'head')\n"
        "assert(p.x == 0 and p.y == 0)");
}

// Each registration's function is held by the sprite's callback: a replaced one goes at once,
// the others with the sprite.
TEST_F(KelSpxBindingsTest, HandlerIdsGoWithTheSprite) {
    const int before = live();
    run("sprite = kel.SPX_DataCache:createSprite()\n"
        "sprite:retain()\n"
        "sprite:addClickEventHandler(function() end)\n"
        "sprite:addClickEventHandler(function() end)\n"
        "sprite:addFrameEventHandler(function() end)\n"
        "sprite:addFrameEventHandler(function() end, 'walk', 2)\n"
        "sprite:addTouchEventHandler(function() end)\n"
        // Not converted: nothing is registered, no id is taken.
        "sprite:addFrameEventHandler(function() end, 'walk', {})");
    EXPECT_EQ(live(), before + 4) << "the first click handler, replaced, is let go of";
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(live(), before + 4);
    lua_getglobal(L, "sprite");
    auto* sprite = static_cast<gx::Ref*>(gx::LuaBinding::toObject(L, -1));
    lua_pop(L, 1);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getReferenceCount(), 1u);
    run("sprite:release(); sprite = nil");
    EXPECT_EQ(live(), before);
}

} // namespace
} // namespace gametest
