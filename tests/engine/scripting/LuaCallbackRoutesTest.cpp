// Script callbacks that change what the engine is walking while it walks it: an enumeration's
// callback that adds or removes children, a frame notification's handler that switches, stops
// or takes away its animation, and a focus listener that moves the focus and removes widgets.
// Each case runs its frames and keys on; run under the sanitizer, a read of what the script
// freed fails.
#include <string>

#include "LuaRunningSceneTest.h"
#include "event/EventKeyboard.h"
#include "scripting/LuaUiManualBindings.h"
#include "ui/Widget.h"

namespace gxtest {
namespace {

class LuaCallbackRoutesTest : public LuaRunningSceneTest {
protected:
    void SetUp() override {
        LuaRunningSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        gx::registerUiManualBindings(L);
        run("calls = 0; texture = gx.Sprite:create():getTexture()");
    }
    void TearDown() override {
        gx::ui::Widget::enableDpadNavigation(false);
        LuaRunningSceneTest::TearDown();
    }

    // A frame of a fixed length, so that the actions move on.
    void step() {
        director->mainLoop(0.02f);
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    }
    void key(gx::EventKeyboard::KeyCode code) {
        gx::EventKeyboard event(code, false);
        director->getEventDispatcher()->dispatchEvent(&event);
    }
};

} // namespace

// Each callback acts on its first few calls, then lets the enumeration go on; every way of
// walking the names reaches callbacks that grow the list past its room, empty it, or take the
// walked parent or the root away.
TEST_F(LuaCallbackRoutesTest, EnumerationCallbacksThatAddOrRemoveChildren) {
    const struct {
        const char* name;
        const char* action; // p is the reported child's parent
    } actions[] = {
        {"adds to the parent", "for i = 1, 40 do p:addChild(gx.Node:create()) end"},
        {"adds matching children", "for i = 1, 40 do local c = gx.Node:create(); c:setName('n' .. i)\n"
                                   "  p:addChild(c) end"},
        {"removes the child", "child:removeFromParent()"},
        {"removes every child", "p:removeAllChildren()"},
        {"removes the parent", "p:removeFromParent(); p = nil; a = nil; collectgarbage()"},
        {"removes the root", "root:removeFromParent(); root = nil; a = nil; p = nil; collectgarbage()"},
    };
    const char* const patterns[] = {"n.*", "//n.*", "a/n.*", "//a/n.*", "n1/.."};
    for (const auto& action : actions) {
        for (const char* pattern : patterns) {
            SCOPED_TRACE(std::string(action.name) + ", " + pattern);
            run("root = gx.Node:create(); scene:addChild(root)\n"
                "a = gx.Node:create(); a:setName('a'); root:addChild(a)\n"
                "for i = 1, 3 do local n = gx.Node:create(); n:setName('n' .. i); a:addChild(n) end\n"
                "for i = 4, 6 do local n = gx.Node:create(); n:setName('n' .. i); root:addChild(n) end\n"
                "walked = root; calls = 0");
            run(std::string("walked:enumerateChildren('") + pattern +
                "', function(child)\n"
                "  calls = calls + 1\n"
                "  if calls <= 2 then local p = child:getParent()\n" +
                action.action +
                "\n  end\n"
                "  return false\n"
                "end)");
            EXPECT_NE(eval("return calls"), "0");
            step();
            // The root is gone already when a callback took it away.
            run("pcall(function() root:removeFromParent() end); root = nil; a = nil; walked = nil\n"
                "collectgarbage()");
            step();
        }
    }
}

// A handler that replaces what holds it while it runs: a call func that swaps itself out of
// its repeat (freeing itself and the function running it), a layer's exit handler that
// switches its multiplex again, releasing a layer, while the multiplex switches away from it,
// and a toggle item's exit handler that empties the toggle's items while it switches.
TEST_F(LuaCallbackRoutesTest, HandlersThatReplaceWhatHoldsThem) {
    const struct {
        const char* name;
        const char* setup;
    } cases[] = {
        // The call func has left the release pool (a frame passed) before it runs.
        {"call func leaves its repeat",
         "cf = gx.CallFunc:create(function() calls = calls + 1\n"
         "  rep:setInnerAction(gx.DelayTime:create(0.01)); collectgarbage() end, {}); cf:retain()\n"
         "later = function() rep = gx.Repeat:create(cf, 3); cf:release(); cf = nil; node:runAction(rep) end"},
        {"call func leaves its repeat, no extra",
         "cf = gx.CallFunc:create(function() calls = calls + 1\n"
         "  rep:setInnerAction(gx.DelayTime:create(0.01)); collectgarbage() end); cf:retain()\n"
         "later = function() rep = gx.Repeat:create(cf, 3); cf:release(); cf = nil; node:runAction(rep) end"},
        {"exit handler releases the layer switched from",
         "layers = {gx.Layer:create(), gx.Layer:create(), gx.Layer:create()}\n"
         "multiplex = gx.LayerMultiplex:createWithArray(layers); node:addChild(multiplex)\n"
         "layers[1]:registerScriptHandler(function(e) if e == 'exit' and calls == 0 then\n"
         "  calls = calls + 1; multiplex:switchToAndReleaseMe(2) end end)\n"
         "layers = nil; collectgarbage()\n"
         "later = function() multiplex:switchToAndReleaseMe(1) end"},
        {"exit handler empties the toggle switching away from it",
         "shown = gx.MenuItemSprite:create(gx.Sprite:create(), gx.Sprite:create())\n"
         "toggle = gx.MenuItemToggle:create(shown, gx.MenuItemSprite:create(gx.Sprite:create(), "
         "gx.Sprite:create()))\n"
         "menu = gx.Menu:create(); menu:addChild(toggle); node:addChild(menu)\n"
         "shown:registerScriptHandler(function(e) if e == 'exit' and calls == 0 then\n"
         "  calls = calls + 1; toggle:setSubItems({}); collectgarbage() end end)\n"
         "shown = nil\n"
         "later = function() toggle:setSelectedIndex(1) end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run("calls = 0; node = gx.Node:create(); scene:addChild(node)");
        run(c.setup);
        step();
        run("later()");
        for (int i = 0; i < 6; ++i)
            step();
        EXPECT_NE(eval("return calls"), "0");
        run("node:removeFromParent(); node = nil; rep = nil; multiplex = nil; toggle = nil; menu = nil\n"
            "collectgarbage()");
        step();
    }
}

// A listener bound to a node that frees the node and then asks the event for it, during its call
// and after the dispatch: the event answers nil rather than the freed node.
TEST_F(LuaCallbackRoutesTest, AnEventAskedForTheNodeItsListenerFreed) {
    run("node = gx.Node:create(); scene:addChild(node); seen = 'not called'\n"
        "listener = gx.EventListenerCustom:create('poke', function(e)\n"
        "  node:removeFromParent(); node = nil; collectgarbage()\n"
        "  seen = tostring(e:getCurrentTarget())\n"
        "end)\n"
        "director:getEventDispatcher():addEventListenerWithSceneGraphPriority(listener, node)\n"
        "listener = nil");
    step();
    run("event = gx.EventCustom:new('poke'); director:getEventDispatcher():dispatchEvent(event)");
    EXPECT_EQ(eval("return seen, tostring(event:getCurrentTarget())"), "nil nil");
    run("event = nil; collectgarbage()");
    step();
}

// The handler of the frame notification acts once, on the second frame shown: a frame later than
// the animation was made, so what it replaces is no longer in the release pool, and in an update
// that shows more frames after it. The animation runs alone, in a sequence, repeated or sped up,
// and the frames go on after.
TEST_F(LuaCallbackRoutesTest, FrameNotificationHandlersThatSwitchOrStopTheAnimation) {
    run("function animation(count)\n"
        "  local frames = {}\n"
        "  for i = 1, count do\n"
        "    frames[i] = gx.AnimationFrame:create(gx.SpriteFrame:createWithTexture(texture,\n"
        "      {x = 0, y = 0, width = 1, height = 1}), 1, {step = i})\n"
        "  end\n"
        "  return gx.Animation:create(frames, 0.01)\n"
        "end\n"
        "listener = gx.EventListenerCustom:create('GXAnimationFrameDisplayedNotification', function()\n"
        "  calls = calls + 1\n"
        "  if calls == 2 then act() end\n"
        "end)\n"
        "director:getEventDispatcher():addEventListenerWithFixedPriority(listener, 1)");
    const struct {
        const char* name;
        const char* act;
    } handlers[] = {
        {"switches to another animation", "animate:setAnimation(animation(2)); collectgarbage()"},
        {"switches to a longer one", "animate:setAnimation(animation(30)); collectgarbage()"},
        {"grows the animation",
         "for i = 1, 40 do animate:getAnimation():addSpriteFrame(\n"
         "  gx.SpriteFrame:createWithTexture(texture, {x = 0, y = 0, width = 1, height = 1}))\n"
         "end"},
        {"runs another animation",
         "sprite:stopAllActions(); sprite:runAction(gx.Animate:create(animation(3)))\n"
         "animate = nil; collectgarbage()"},
        {"stops the action", "sprite:stopAllActions(); animate = nil; collectgarbage()"},
        {"removes the sprite", "sprite:removeFromParent(); sprite = nil; animate = nil; collectgarbage()"},
    };
    const char* const routes[] = {
        "sprite:runAction(animate)",
        "sprite:runAction(gx.Sequence:create(animate, gx.DelayTime:create(0.05)))",
        "sprite:runAction(gx.RepeatForever:create(animate))",
        "sprite:runAction(gx.Speed:create(animate, 2))",
    };
    for (const auto& handler : handlers) {
        for (const char* route : routes) {
            SCOPED_TRACE(std::string(handler.name) + ", " + route);
            run(std::string("calls = 0; act = function() ") + handler.act +
                " end\n"
                "sprite = gx.Sprite:create(); scene:addChild(sprite)\n"
                "animate = gx.Animate:create(animation(4))\n" +
                route);
            for (int i = 0; i < 8; ++i)
                step();
            EXPECT_NE(eval("return calls"), "0");
            run("if sprite then sprite:removeFromParent() end; sprite = nil; animate = nil; "
                "collectgarbage()");
            step();
        }
    }
}

// A focus listener acts on the first change a route makes (a key along a row, a key into
// another row, a request); the keys after move on from wherever the focus is then.
TEST_F(LuaCallbackRoutesTest, FocusListenersThatMoveTheFocusAndRemoveWidgets) {
    run("function button(row, name)\n"
        "  local b = gxui.Button:create(); b:ignoreContentAdaptWithSize(false)\n"
        "  b:setContentSize({width = 40, height = 40}); b:setName(name); row:addChild(b); return b\n"
        "end\n"
        "focusListener = gx.EventListenerFocus:create()\n"
        "focusListener:registerScriptHandler(function(lost, gained)\n"
        "  calls = calls + 1\n"
        "  if calls == 1 then act(lost, gained) end\n"
        "end)\n"
        "director:getEventDispatcher():addEventListenerWithFixedPriority(focusListener, 1)\n"
        "gxui.Widget:enableDpadNavigation(true)");
    const struct {
        const char* name;
        const char* act;
    } handlers[] = {
        {"moves the focus and removes the one that got it",
         "other:requestFocus(); if gained then gained:removeFromParent() end; gained = nil; "
         "collectgarbage()"},
        {"removes the one that got it",
         "if gained then gained:removeFromParent() end; gained = nil; collectgarbage()"},
        {"removes the one that lost it",
         "if lost then lost:removeFromParent() end; lost = nil; collectgarbage()"},
        {"removes the row", "top:removeFromParent(); top = nil; collectgarbage()"},
        {"removes both rows", "column:removeAllChildren(); top = nil; bottom = nil; collectgarbage()"},
        {"switches navigation off", "gxui.Widget:enableDpadNavigation(false)"},
    };
    using Key = gx::EventKeyboard::KeyCode;
    const struct {
        const char* name;
        Key key; // KEY_NONE: a request instead
    } routes[] = {
        {"a key along the row", Key::KEY_DPAD_RIGHT},
        {"a key into the other row", Key::KEY_DPAD_DOWN},
        {"a request", Key::KEY_NONE},
    };
    for (const auto& handler : handlers) {
        for (const auto& route : routes) {
            SCOPED_TRACE(std::string(handler.name) + ", " + route.name);
            run("gxui.Widget:enableDpadNavigation(true)\n"
                "column = gxui.VBox:create({width = 300, height = 200}); scene:addChild(column)\n"
                "top = gxui.HBox:create({width = 300, height = 60}); column:addChild(top)\n"
                "bottom = gxui.HBox:create({width = 300, height = 60}); column:addChild(bottom)\n"
                "first = button(top, 'a'); button(top, 'b'); button(top, 'c')\n"
                "button(bottom, 'd'); other = button(bottom, 'e')\n"
                "first:requestFocus()\n" +
                std::string("calls = 0; act = function(lost, gained) ") + handler.act + " end");
            step();
            if (route.key == Key::KEY_NONE)
                run("top:getChildByName('b'):requestFocus()");
            else
                key(route.key);
            step();
            for (Key next : {Key::KEY_DPAD_RIGHT, Key::KEY_DPAD_LEFT, Key::KEY_DPAD_UP, Key::KEY_DPAD_DOWN}) {
                key(next);
                step();
            }
            EXPECT_NE(eval("return calls"), "0");
            run("column:removeFromParent(); column = nil; top = nil; bottom = nil; first = nil; other = nil\n"
                "collectgarbage()");
            step();
        }
    }
}

} // namespace gxtest
