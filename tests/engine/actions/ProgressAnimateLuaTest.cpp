/*
 * Runs a Lua script that builds a frame animation and a sequence of progress actions, then steps
 * the director's main loop by fixed times and checks both from C++. The script attaches its sprite
 * and timer to the running scene under names, and the test finds them again by those names. The
 * scene must therefore be running before the script is executed.
 */
#include <lua.hpp>

#include "2d/ProgressTimer.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "engine/2d/SpriteTestSupport.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaStack.h"

class ProgressAnimateLuaTest : public SpriteGLTest {
protected:
    void TearDown() override {
        // Deletes the shared engine so its Lua state is not carried into another test, and does so
        // before the base class undoes its own set-up.
        delete gx::LuaEngine::getInstance();
        SpriteGLTest::TearDown();
    }
};

// A script builds an animation from sheet frames and runs it on a sprite, and sweeps a
// progress timer there and partly back; fixed frames then show both.
TEST_F(ProgressAnimateLuaTest, ScriptRunsAnimateAndProgressActions) {
    gx::Scene* scene = gx::Scene::create();
    director->runWithScene(scene);
    // Drawn once so that the scene is the running one when the script asks the director for it.
    director->drawScene();
    lua_State* L = gx::LuaEngine::getInstance()->getLuaStack()->getLuaState();
    const char* script = R"(
        local cache = gx.SpriteFrameCache:getInstance()
        cache:addSpriteFramesWithFile("format2.plist")
        local animation = gx.Animation:create()
        for _, name in ipairs({"red.png", "green.png", "blue.png"}) do
            animation:addSpriteFrame(cache:getSpriteFrameByName(name))
        end
        animation:setDelayPerUnit(0.1)
        assert(math.abs(animation:getDuration() - 0.3) < 1e-6, animation:getDuration())

        local scene = gx.Director:getInstance():getRunningScene()
        local walker = gx.Sprite:createWithSpriteFrameName("yellow.png")
        walker:setName("walker")
        scene:addChild(walker)
        walker:runAction(gx.Animate:create(animation))

        local timer = gx.ProgressTimer:create(gx.Sprite:create("sheet.png"))
        assert(tolua.type(timer) == "gx.ProgressTimer", tolua.type(timer))
        timer:setType(1)
        timer:setMidpoint({x = 0, y = 0.5})
        timer:setBarChangeRate({x = 1, y = 0})
        timer:setName("timer")
        scene:addChild(timer)
        local there = gx.ProgressTo:create(0.2, 50)
        local back = gx.ProgressFromTo:create(0.2, 50, 10)
        assert(back:reverse() ~= nil)
        timer:runAction(gx.Sequence:create(there, back))
    )";
    // A failed assert inside the script also ends up here: the call returns non-zero and leaves
    // the message on top of the Lua stack.
    ASSERT_EQ(luaL_dostring(L, script), 0) << lua_tostring(L, -1);
    lua_settop(L, 0);

    // The cast gives null both for a name that is not found and for a node of another type; the
    // asserts below stop the test in either case.
    auto* walker = dynamic_cast<gx::Sprite*>(scene->getChildByName("walker"));
    auto* timer = dynamic_cast<gx::ProgressTimer*>(scene->getChildByName("timer"));
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getType(), gx::ProgressTimer::Type::BAR);
    auto* cache = gx::SpriteFrameCache::getInstance();
    // The first frame starts both actions; the later ones land between frame changes.
    director->mainLoop(0.1f);
    // The sprite was created with the yellow frame, so seeing red shows that the animation has
    // taken over.
    EXPECT_TRUE(walker->isFrameDisplayed(cache->getSpriteFrameByName("red.png")));
    EXPECT_FLOAT_EQ(timer->getPercentage(), 0);
    director->mainLoop(0.05f);
    EXPECT_TRUE(walker->isFrameDisplayed(cache->getSpriteFrameByName("red.png")));
    // 0.05 s of the 0.2 s sweep to 50 is a quarter: 12.5.
    EXPECT_NEAR(timer->getPercentage(), 12.5f, 1e-3);
    director->mainLoop(0.1f);
    EXPECT_TRUE(walker->isFrameDisplayed(cache->getSpriteFrameByName("green.png")));
    // 0.15 s have passed: the second animation frame covers 0.1 to 0.2 s, and the sweep is at
    // three quarters of 50.
    EXPECT_NEAR(timer->getPercentage(), 37.5f, 1e-3);
    director->mainLoop(0.1f);
    EXPECT_TRUE(walker->isFrameDisplayed(cache->getSpriteFrameByName("blue.png")));
    // At 0.25 s the first sweep has used 0.2 s and the sequence passes the remaining 0.05 s on to
    // the second: 50 - 40 / 4 = 40.
    EXPECT_NEAR(timer->getPercentage(), 40, 1e-3); // a quarter of the way back
    director->mainLoop(0.2f);
    // 0.45 s is past the 0.4 s of both sweeps, so the timer rests at the end value.
    EXPECT_NEAR(timer->getPercentage(), 10, 1e-3);
}
