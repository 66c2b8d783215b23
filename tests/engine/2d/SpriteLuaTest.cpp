/*
 * Runs a Lua script against the same frame cache and director that the C++ side uses, then checks
 * the outcome from both sides: the value the script returns, and the sprite found by name in the
 * scene.
 */
#include <lua.hpp>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "engine/2d/SpriteTestSupport.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaStack.h"

class SpriteLuaTest : public SpriteGLTest {
protected:
    void TearDown() override {
        delete gx::LuaEngine::getInstance();
        SpriteGLTest::TearDown();
    }
};

// A script loads a sheet, makes a sprite of one of its frames and hands it to a scene.
TEST_F(SpriteLuaTest, ScriptMakesASpriteFromAFrameName) {
    gx::Scene* scene = gx::Scene::create();
    scene->setName("stage");
    director->runWithScene(scene);
    // The script adds its sprite to whatever getRunningScene returns, so the stage is put through
    // a frame before the script starts.
    director->drawScene();
    lua_State* L = gx::LuaEngine::getInstance()->getLuaStack()->getLuaState();
    const char* script = R"(
        gx.SpriteFrameCache:getInstance():addSpriteFramesWithFile("format2.plist")
        local sprite = gx.Sprite:createWithSpriteFrameName("green.png")
        assert(tolua.type(sprite) == "gx.Sprite", tolua.type(sprite))
        assert(gx.Sprite:createWithSpriteFrameName("no such frame") == nil)
        sprite:setName("green")
        gx.Director:getInstance():getRunningScene():addChild(sprite)
        return sprite:isFrameDisplayed(gx.SpriteFrameCache:getInstance():getSpriteFrameByName("green.png"))
    )";
    // A failed assert inside the script also ends up here, with its message on top of the stack.
    // On success the top holds the script's return value.
    ASSERT_EQ(luaL_dostring(L, script), 0) << lua_tostring(L, -1);
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_settop(L, 0);
    auto* sprite = dynamic_cast<gx::Sprite*>(scene->getChildByName("green"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize().width, 32);
}
