// A listener of a node's place in the scene, added through a dispatcher other than the node's
// own, goes with its node: the touches after never reach the freed node. Run under the
// sanitizer: a read of the freed node fails.
#include <string>

#include "LuaRunningSceneTest.h"

namespace gxtest {
namespace {

class LuaListenerDispatchersTest : public LuaRunningSceneTest {
protected:
    // Began and ended through the dispatcher the case names, then the Director's first again.
    void tap(const char* through) {
        run(through);
        touch(gx::EventTouch::EventCode::BEGAN, 100, 100);
        touch(gx::EventTouch::EventCode::ENDED, 100, 100);
        run("director:setEventDispatcher(first)");
    }
};

} // namespace

// Each route adds the listener; a tap reaches it while the node lives (or the node is freed
// before the listener is filed); then the node is freed and a tap goes through the same
// dispatcher.
TEST_F(LuaListenerDispatchersTest, AListenerGoesWithItsNodeWhicheverDispatcherItWasAddedThrough) {
    const struct {
        const char* name;
        const char* add;
        const char* through; // the dispatcher the taps go through
        bool freedBeforeFiled;
    } cases[] = {
        {"the node's own dispatcher replaced",
         "node:setEventDispatcher(gx.EventDispatcher:new())\n"
         "first:addEventListenerWithSceneGraphPriority(listener, node)",
         "", false},
        {"the director's dispatcher replaced",
         "other = gx.EventDispatcher:new(); other:retain(); other:setEnabled(true)\n"
         "director:setEventDispatcher(other); other:addEventListenerWithSceneGraphPriority(listener, node)",
         "director:setEventDispatcher(other)", false},
        {"a dispatcher made by new, the director's later",
         "other = gx.EventDispatcher:new(); other:retain(); other:setEnabled(true)\n"
         "other:addEventListenerWithSceneGraphPriority(listener, node)",
         "director:setEventDispatcher(other)", false},
        {"added while another dispatcher dispatches",
         "node:setEventDispatcher(gx.EventDispatcher:new())\n"
         "local poke = gx.EventListenerCustom:create('poke', function()\n"
         "  first:addEventListenerWithSceneGraphPriority(listener, node) end)\n"
         "first:addEventListenerWithFixedPriority(poke, 1)\n"
         "first:dispatchEvent(gx.EventCustom:new('poke')); first:removeEventListener(poke)",
         "", false},
        {"added while another dispatcher dispatches, the node freed before it is filed",
         "node:setEventDispatcher(gx.EventDispatcher:new())\n"
         "poke = gx.EventListenerCustom:create('poke', function()\n"
         "  first:addEventListenerWithSceneGraphPriority(listener, node)\n"
         "  node:removeFromParent(); node = nil; collectgarbage() end)\n"
         "first:addEventListenerWithFixedPriority(poke, 1)",
         "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run("first = director:getEventDispatcher(); calls = 0; other = nil\n"
            "node = gx.Node:create(); scene:addChild(node)\n"
            "listener = gx.EventListenerTouchOneByOne:create(); listener:retain()\n"
            "listener:registerScriptHandler(function() calls = calls + 1; return true end, 40)\n"
            "listener:registerScriptHandler(function() end, 42)");
        run(c.add);
        frame();
        if (c.freedBeforeFiled) {
            run("first:dispatchEvent(gx.EventCustom:new('poke')); first:removeEventListener(poke); poke = "
                "nil");
        } else {
            tap(c.through);
            EXPECT_EQ(eval("return calls"), "1");
            run("node:removeFromParent(); node = nil; collectgarbage()");
        }
        frame();
        tap(c.through);
        EXPECT_EQ(eval("return calls"), c.freedBeforeFiled ? "0" : "1");
        run("if other then other:release() end; listener:release(); other = nil; listener = nil; "
            "collectgarbage()");
        frame();
    }
}

} // namespace gxtest
