// What a script may call of the engine's own machinery: a step of the frame loop anywhere but
// inside the pass it starts, the engine's wiring never (an error that says what to call
// instead), an initialiser only on an object not yet in use, and `new` as `create`. Run under
// the sanitizer: a call that steps again what the outer pass steps, or leaves the engine a
// pointer it does not hold, fails.
#include <string>

#include "LuaRunningSceneTest.h"
#include "event/EventKeyboard.h"
#include "scripting/LuaUiManualBindings.h"

namespace gxtest {
namespace {

// The frame's entry points a script reaches.
const char* const kFrameCalls[] = {
    "director:mainLoop()",
    "director:mainLoop(0.1)",
    "director:drawScene()",
    "director:getScheduler():update(0.1)",
    "director:getActionManager():update(0.1)",
    "director:handleTouchesBegin(7, 10, 10)",
    "director:handleTouchesCancel(7, 10, 10)",
    "director:getEventDispatcher():dispatchEvent(touchEvent)",
    "director:getEventDispatcher():dispatchEvent(keyEvent)",
};

// Gives the tests two script helpers that turn a raised error into text to compare, and two
// events, one of touch and one of key, that kFrameCalls and the re-entry cases send. The helpers
// run their function under pcall, so an expected refusal does not end the chunk that caused it.
class LuaScriptWiringTest : public LuaRunningSceneTest {
protected:
    void SetUp() override {
        LuaRunningSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        // errorText: the error a function raises, without the position in front; outcome: its
        // first value when it raises none.
        run("local function text(message) return (tostring(message):gsub('^[^\\n]-:%d+: ', '', 1)) end\n"
            "function errorText(f)\n"
            "  local ok, message = pcall(f)\n"
            "  return ok and 'no error' or text(message)\n"
            "end\n"
            "function outcome(f)\n"
            "  local ok, value = pcall(f)\n"
            "  return ok and tostring(value) or text(value)\n"
            "end\n"
            "touchEvent = gx.EventTouch:new(); touchEvent:retain()\n"
            "keyEvent = gx.EventKeyboard:new(3, true); keyEvent:retain()");
    }
    void TearDown() override {
        // The retains from SetUp() are given back while the Lua state is still open, and the
        // collection drops the script's own handles before the base class tears down.
        run("touchEvent:release(); keyEvent:release(); touchEvent = nil; keyEvent = nil; collectgarbage()");
        LuaRunningSceneTest::TearDown();
    }
};

} // namespace

// What a script drives from inside a frame: a pass asked again from inside itself is refused by
// name (the scheduler updating, the action manager stepping, the Director's frame, a dispatch of
// one kind of input); every other step runs, and the frames after go on.
TEST_F(LuaScriptWiringTest, APassIsRefusedOnlyFromInsideItself) {
    // What starts the outer pass of a case: frames alone, a touch that begins and ends, or a key
    // press between frames.
    enum class Drive { Frame, Touch, Key };
    // With "gx.Scheduler:update" and "this scheduler's update" this gives "gx.Scheduler:update
    // would re-enter this scheduler's update, which is running: call it from outside it". The
    // second part differs by pass, so a case also checks which pass was found running.
    const auto refusal = [](const char* call, const char* pass) {
        return std::string(call) + " would re-enter " + pass + ", which is running: call it from outside it";
    };
    // Where a refused handler may run more than once, result = result or ... keeps the answer of
    // its first run. In the cases that step a script's own scheduler or action manager, holder's
    // timer makes that step from inside the Director's scheduler pass: it is another object's pass
    // and so allowed, while the same object asked again from its own timer is refused.
    const struct {
        const char* name;
        const char* setup; // the case's objects; `result` is what it shows
        Drive drive;
        std::string expected;
    } cases[] = {
        // Refused: a pass re-entering itself.
        {"the scheduler updated from its own timer",
         "holder:scheduleUpdateWithPriorityLua(function()\n"
         "  result = result or errorText(function() director:getScheduler():update(0.1) end) end, 0)",
         Drive::Frame, refusal("gx.Scheduler:update", "this scheduler's update")},
        {"a script's scheduler updated from its own timer",
         "own = gx.Scheduler:new(); board:setScheduler(own)\n"
         "board:scheduleUpdateWithPriorityLua(function()\n"
         "  result = result or errorText(function() own:update(0.1) end) end, 0)\n"
         "holder:scheduleUpdateWithPriorityLua(function() own:update(0.25) end, 0)",
         Drive::Frame, refusal("gx.Scheduler:update", "this scheduler's update")},
        {"the action manager updated from an action",
         "holder:runAction(gx.CallFunc:create(function()\n"
         "  result = errorText(function() director:getActionManager():update(0.1) end) end))",
         Drive::Frame, refusal("gx.ActionManager:update", "this action manager's update")},
        {"the main loop from a timer",
         "holder:scheduleUpdateWithPriorityLua(function()\n"
         "  result = result or errorText(function() director:mainLoop(0.1) end) end, 0)",
         Drive::Frame, refusal("gx.Director:mainLoop", "the Director's frame")},
        {"the drawing from a listener",
         "listener = gx.EventListenerCustom:create('director_after_update', function()\n"
         "  result = result or errorText(function() director:drawScene() end) end)\n"
         "dispatcher:addEventListenerWithSceneGraphPriority(listener, holder)",
         Drive::Frame, refusal("gx.Director:drawScene", "the Director's frame")},
        {"a touch fed from a touch handler",
         "touched(function() result = result or errorText(function() director:handleTouchesBegin(7, 10, 10) "
         "end) "
         "end)",
         Drive::Touch, refusal("gx.Director:handleTouchesBegin", "the dispatch of touches")},
        {"a touch event sent from a touch handler",
         "touched(function() result = result or errorText(function() dispatcher:dispatchEvent(touchEvent) "
         "end) end)",
         Drive::Touch,
         refusal("gx.EventDispatcher:dispatchEvent", "this dispatcher's dispatch of this kind of event")},
        {"a key event sent from a key listener",
         "keyed(function() result = result or errorText(function() dispatcher:dispatchEvent(keyEvent) end) "
         "end)",
         Drive::Key,
         refusal("gx.EventDispatcher:dispatchEvent", "this dispatcher's dispatch of this kind of event")},
        // Allowed: everything else.
        {"a script's scheduler on a board, stepped from a timer at a quarter of the speed",
         "own = gx.Scheduler:new(); board:setScheduler(own); steps = 0\n"
         "board:scheduleUpdateWithPriorityLua(function(dt) steps = steps + 1; result = steps .. ' ' .. dt "
         "end, 0)\n"
         "holder:scheduleUpdateWithPriorityLua(function() own:update(0.25) end, 0)",
         Drive::Frame, "3 0.25"},
        {"a script's action manager on a board, stepped from a timer",
         "own = gx.ActionManager:new(); board:setActionManager(own)\n"
         "board:runAction(gx.MoveBy:create(1, {x = 100, y = 0}))\n"
         "holder:scheduleUpdateWithPriorityLua(function() own:update(0.5)\n"
         "  result = board:getNumberOfRunningActions() .. ' ' .. board:getPositionX() end, 0)",
         Drive::Frame, "0 100"},
        {"the Director's scheduler replaced from its own timer",
         "own = gx.Scheduler:new(); board:setScheduler(own)\n"
         "board:scheduleUpdateWithPriorityLua(function() result = 'stepped' end, 0)\n"
         "holder:scheduleUpdateWithPriorityLua(function() director:setScheduler(own) end, 0)",
         Drive::Frame, "stepped"},
        {"the Director's action manager replaced from an action",
         "own = gx.ActionManager:new()\n"
         "holder:runAction(gx.CallFunc:create(function() director:setActionManager(own)\n"
         "  board:setActionManager(own); board:runAction(gx.MoveBy:create(1, {x = 100, y = 0})) end))",
         Drive::Frame, "moved"},
        {"touches fed from a timer",
         "touched(function(e) result = (result or '') .. e .. ' ' end)\n"
         "holder:scheduleUpdateWithPriorityLua(function()\n"
         "  if result then return end\n"
         "  director:handleTouchesBegin(7, 100, 100); director:handleTouchesEnd(7, 100, 100) end, 0)",
         Drive::Frame, "began ended "},
        {"touches fed from a key listener",
         "touched(function(e) result = (result or '') .. e .. ' ' end)\n"
         "keyed(function() director:handleTouchesBegin(7, 100, 100); director:handleTouchesEnd(7, 100, 100) "
         "end)",
         Drive::Key, "began ended "},
        {"the back key sent from a timer",
         "keyed(function(code) result = 'key ' .. code end)\n"
         "holder:scheduleUpdateWithPriorityLua(function()\n"
         "  if not result then dispatcher:dispatchEvent(backKey) end end, 0)",
         Drive::Frame, "key " + std::to_string(static_cast<int>(gx::EventKeyboard::KeyCode::KEY_BACK))},
        {"the back key sent from a touch handler",
         "keyed(function(code) result = 'key ' .. code end)\n"
         "touched(function() dispatcher:dispatchEvent(backKey) end)",
         Drive::Touch, "key " + std::to_string(static_cast<int>(gx::EventKeyboard::KeyCode::KEY_BACK))},
    };
    // mainScheduler and mainActions remember what the Director started with, as some cases replace
    // them and the clean-up puts them back. touched() returns true for each phase, so the began is
    // claimed and the ended arrives too. keyed() listens at a fixed priority, tied to no node, so
    // removing holder and board does not remove it.
    run("dispatcher = director:getEventDispatcher()\n"
        "mainScheduler = director:getScheduler(); mainActions = director:getActionManager()\n"
        "backKey = gx.EventKeyboard:new(" +
        std::to_string(static_cast<int>(gx::EventKeyboard::KeyCode::KEY_BACK)) +
        ", true); backKey:retain()\n"
        // A touch handler on a layer of the scene, told each phase; a key listener, told each press.
        "function touched(f)\n"
        "  touchLayer = gx.Layer:create(); scene:addChild(touchLayer)\n"
        "  touchLayer:registerScriptTouchHandler(function(e) f(e); return true end)\n"
        "  touchLayer:setTouchEnabled(true)\n"
        "end\n"
        "function keyed(f)\n"
        "  keys = gx.EventListenerKeyboard:create(); keys:registerScriptHandler(f, 38)\n"
        "  dispatcher:addEventListenerWithFixedPriority(keys, 1)\n"
        "end");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // holder carries the timers and actions that drive a case, and board takes the schedulers
        // and action managers a script makes. Both are new for each case and already in the
        // running scene when the setup registers on them.
        run(std::string("result = nil\n"
                        "holder = gx.Node:create(); scene:addChild(holder)\n"
                        "board = gx.Node:create(); scene:addChild(board)\n") +
            c.setup);
        // The first of three frames. In the quarter-speed case each one steps the script's
        // scheduler by 0.25, hence '3 0.25'; in the case of a script's action manager, three steps
        // of 0.5 see the one-second move through to x = 100 with no action left.
        frame();
        if (c.drive == Drive::Touch) {
            touch(gx::EventTouch::EventCode::BEGAN, 100, 100);
            touch(gx::EventTouch::EventCode::ENDED, 100, 100);
        } else if (c.drive == Drive::Key) {
            // The key only has to start a key dispatch: the listeners of both Key cases ignore
            // which key came.
            gx::EventKeyboard pressed(gx::EventKeyboard::KeyCode::KEY_A, true);
            director->getEventDispatcher()->dispatchEvent(&pressed);
        }
        // A scheduler or action manager that a case gave the Director during the first frame is
        // stepped by these later ones, which is how 'stepped' and 'moved' come about.
        frame();
        frame();
        // How far the replaced manager has moved board depends on the frames' own time steps, so
        // any distance above 0 is reduced to 'moved'. A case that set result keeps it, as the one
        // expecting '0 100' does.
        run("if board:getPositionX() > 0 and not result then result = 'moved' end");
        EXPECT_EQ(eval("return result"), c.expected);
        // The Director's own parts are put back first, since the cases share one Director. The
        // custom listener was registered on holder, which has just left the scene, so its removal
        // runs under pcall and an error there does not stop the clean-up. The last assignment has
        // one value for six names, which sets them all to nil, and the next frame empties the
        // pool.
        run("director:setScheduler(mainScheduler); director:setActionManager(mainActions)\n"
            "holder:removeFromParent(); board:removeFromParent()\n"
            "if touchLayer then touchLayer:removeFromParent() end\n"
            "if listener then pcall(dispatcher.removeEventListener, dispatcher, listener) end\n"
            "if keys then dispatcher:removeEventListener(keys) end\n"
            "holder, board, own, listener, keys, touchLayer = nil; collectgarbage()");
        frame();
    }
    run("backKey:release(); backKey = nil; mainScheduler = nil; mainActions = nil");
}

// Outside a frame the same calls run as before, and a custom event is sent from inside one.
TEST_F(LuaScriptWiringTest, OutsideAFrameTheStepsRunAndCustomEventsAreSentInside) {
    // No pass is running between frames, so nothing is re-entered. The order of the list counts:
    // touch 7 is begun by one entry and cancelled by the next. The frame after each call runs the
    // engine on from whatever the call left.
    for (const char* call : kFrameCalls) {
        SCOPED_TRACE(call);
        EXPECT_EQ(eval(std::string("return errorText(function() ") + call + " end)"), "no error");
        frame();
    }
    // The timer runs within the scheduler's pass of a single frame and sends 'poke' twice, once as
    // an event object and once by name, so the listener counts to 2; a second frame before the
    // check would make it 4.
    run("sent = 0\n"
        "listener = gx.EventListenerCustom:create('poke', function() sent = sent + 1 end)\n"
        "director:getEventDispatcher():addEventListenerWithFixedPriority(listener, 1)\n"
        "holder = gx.Node:create(); scene:addChild(holder)\n"
        "holder:scheduleUpdateWithPriorityLua(function()\n"
        "  director:getEventDispatcher():dispatchEvent(gx.EventCustom:new('poke'))\n"
        "  director:getEventDispatcher():dispatchCustomEvent('poke')\n"
        "end, 0)");
    frame();
    EXPECT_EQ(eval("return sent"), "2");
    run("director:getEventDispatcher():removeEventListener(listener); holder:removeFromParent()");
}

// The engine's wiring, refused with what to call instead; the call is not made.
TEST_F(LuaScriptWiringTest, TheEngineWiringIsRefusedWithWhatToCallInstead) {
    // The expected text is the whole message, and the class in it need not be the object's own:
    // scene:onExit() answers as gx.Node:onExit, and a gx.MoveBy answers as gx.Action. Since end is
    // a Lua keyword, that method is reached by index and given the view as self by hand. gxRunning
    // is a global because its sprite stays in the scene until the test removes it.
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"gx.Node:create():onEnter()",
         "gx.Node:onEnter is the scene graph's own wiring; a node enters and exits as it is added to and "
         "removed "
         "from the running scene: use parent:addChild(node) or node:removeFromParent()"},
        {"scene:onExit()", "gx.Node:onExit is the scene graph's own wiring; a node enters and exits as it is "
                           "added to and removed "
                           "from the running scene: use parent:addChild(node) or node:removeFromParent()"},
        {"gxRunning = gx.Sprite:create(); scene:addChild(gxRunning); gxRunning:onEnterTransitionDidFinish()",
         "gx.Node:onEnterTransitionDidFinish is the scene graph's own wiring; a node enters and exits as it "
         "is "
         "added to and removed from the running scene: use parent:addChild(node) or node:removeFromParent()"},
        {"gx.Node:create():setEventDispatcher(gx.EventDispatcher:new())",
         "gx.Node:setEventDispatcher is the node's own wiring; a node's listeners go through "
         "director:getEventDispatcher()"},
        {"director:setEventDispatcher(gx.EventDispatcher:new())",
         "gx.Director:setEventDispatcher is the Director's own wiring: the listeners on its dispatcher would "
         "go "
         "quiet; turn input off with dispatcher:setInputEnabled(false)"},
        {"gx.Scheduler:setMain(gx.Scheduler:new())",
         "gx.Scheduler:setMain is the Director's own wiring; the main scheduler is the Director's: "
         "director:getScheduler()"},
        {"director:setOpenGLView(director:getOpenGLView())",
         "gx.Director:setOpenGLView is the application's own wiring; the Director keeps the view the "
         "application gave it"},
        {"gx.MoveBy:create(1, {x = 1, y = 0}):step(0.5)",
         "gx.Action:step is the action manager's own step; run the action with node:runAction(action)"},
        {"gx.MoveBy:create(1, {x = 1, y = 0}):update(0.5)",
         "gx.Action:update is the action manager's own step; run the action with node:runAction(action)"},
        {"gx.CardinalSplineTo:create(1, {{x = 0, y = 0}, {x = 1, y = 1}}, 0):updatePosition({x = 1, y = 1})",
         "gx.CardinalSplineTo:updatePosition is the action manager's own step; run the action with "
         "node:runAction(action)"},
        {"gx.Sprite:create():setBatchNode(gx.SpriteBatchNode:createWithTexture(gx.Sprite:create():getTexture("
         ")))",
         "gx.Sprite:setBatchNode is the batch node's own wiring; use batchNode:addChild(sprite)"},
        {"gx.Sprite:create():setAtlasIndex(3)",
         "gx.Sprite:setAtlasIndex is the batch node's own wiring; use batchNode:addChild(sprite)"},
        {"gx.ParticleSystemQuad:createWithTotalParticles(4):setBatchNode(gx.ParticleBatchNode:"
         "createWithTexture("
         "gx.Sprite:create():getTexture(), 4))",
         "gx.ParticleSystem:setBatchNode is the batch node's own wiring; use batchNode:addChild(system)"},
        {"gx.ParticleSystemQuad:createWithTotalParticles(4):setAtlasIndex(9)",
         "gx.ParticleSystem:setAtlasIndex is the batch node's own wiring; use batchNode:addChild(system)"},
        {"gx.Camera:create():setScene(scene)",
         "gx.Camera:setScene is the scene's own wiring; a camera joins a scene as its child: use "
         "scene:addChild(camera)"},
        {"gx.Material:createWithGLStateProgram(gx.Sprite:create():getGLProgramState()):setTarget(gx.Sprite3D:"
         "create())",
         "gx.Material:setTarget is the sprite's own wiring; give a sprite its material with "
         "sprite:setMaterial(material)"},
        {"gx.TransitionMoveInL:create(1, gx.Scene:create()):initScenes()",
         "gx.TransitionMoveInL:initScenes is the transition's own step; a transition places its scenes when "
         "it "
         "enters"},
        {"gx.TransitionSlideInL:create(1, gx.Scene:create()):initScenes()",
         "gx.TransitionSlideInL:initScenes is the transition's own step; a transition places its scenes when "
         "it "
         "enters"},
        {"director:getOpenGLView()['end'](director:getOpenGLView())",
         "gx.GLView:end is the application's own teardown; end the game through the Director"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(eval(std::string("return errorText(function() ") + c.code + " end)"), c.error);
        // Had the call been made after all, this frame would run on what it changed.
        frame();
    }
    run("gxRunning:removeFromParent(); gxRunning = nil");
}

// An initialiser runs on a node or action a script made and has not used yet, and is refused
// on one in the scene graph or running on a node: it would rebuild what the engine steps.
TEST_F(LuaScriptWiringTest, AnInitialiserRunsOnlyBeforeTheObjectIsInUse) {
    const std::string inUse =
        " initialises an object not yet in use, and this one is in use (%s); make a new one";
    // Puts the method's name in front and swaps the two characters %s for the reason, so
    // "gx.Node:init" with node reads "gx.Node:init initialises an object not yet in use, and this
    // one is in use (a node with a parent or running); make a new one".
    const auto refusal = [&](const char* name, const char* what) {
        std::string text = name + inUse;
        text.replace(text.find("%s"), 2, what);
        return text;
    };
    // Either half of this reason is enough: the sprite under p has a parent that is in no scene,
    // while scene itself is the one running.
    const char* node = "a node with a parent or running";
    const char* action = "an action running on a node";
    // Rows that expect 'true' show the initialiser's own return value. Making an action with
    // create does not count as use; running it on a node does. The sequence row expects 'nil'
    // because its function returns nothing: the refusal comes later, when the call func runs, and
    // is kept in the global made.
    const struct {
        const char* code;
        std::string expected;
    } cases[] = {
        {"return gx.Sprite:new():initWithTexture(texture)", "true"},
        {"local s = gx.Sprite:create(); scene:addChild(s); return s:initWithTexture(texture)",
         refusal("gx.Sprite:initWithTexture", node)},
        {"local p = gx.Node:create(); local s = gx.Sprite:create(); p:addChild(s); return "
         "s:initWithTexture(texture)",
         refusal("gx.Sprite:initWithTexture", node)},
        {"return scene:init()", refusal("gx.Node:init", node)},
        {"return gx.LayerColor:new():initWithColor({r = 1, g = 2, b = 3, a = 4})", "true"},
        {"return gx.MoveBy:create(5, {x = 1, y = 0}):initWithDuration(1, {x = 2, y = 0})", "true"},
        {"local m = gx.MoveBy:create(5, {x = 1, y = 0}); holder:runAction(m)\n"
         "return m:initWithDuration(1, {x = 2, y = 0})",
         refusal("gx.MoveBy:initWithDuration", action)},
        {"local w = gx.Waves3D:create(5, {width = 4, height = 4}, 2, 3); grid:runAction(w)\n"
         "return w:initWithDuration(5, {width = 40, height = 40}, 2, 3)",
         refusal("gx.Waves3D:initWithDuration", action)},
        // A sequence that re-made itself from its own call func would free the call running.
        {"seq = gx.Sequence:create(gx.CallFunc:create(function()\n"
         "  made = errorText(function() seq:initWithTwoActions(gx.DelayTime:create(1), "
         "gx.DelayTime:create(1)) end)\n"
         "end), gx.DelayTime:create(1)); holder:runAction(seq)",
         "nil"},
    };
    // holder and grid are in the running scene, so an action run on either is in use at once. The
    // Waves3D row runs on a NodeGrid with a sprite in it.
    run("texture = gx.Sprite:create():getTexture(); holder = gx.Node:create(); scene:addChild(holder)\n"
        "grid = gx.NodeGrid:create(); grid:addChild(gx.Sprite:create()); scene:addChild(grid)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(eval(std::string("return outcome(function() ") + c.code + " end)"), c.expected);
        frame();
    }
    // Frames step the sequence, and its call func sets made from inside such a step, so made is
    // read only after this extra frame.
    frame();
    EXPECT_EQ(eval("return made"), refusal("gx.Sequence:initWithTwoActions", action));
    run("holder:removeFromParent(); grid:removeFromParent(); holder = nil; grid = nil; seq = nil");
}

// `new` without arguments makes the object as its create function does.
TEST_F(LuaScriptWiringTest, NewMakesTheObjectAsCreateDoes) {
    // The test holds no expected numbers: it compares what state reads from a new object with what
    // it reads from a created one. A changed default therefore needs no change here as long as
    // both ways of making the object share it.
    const struct {
        const char* name;
        const char* state; // a function of the object: what create sets up
    } cases[] = {
        {"gx.Camera", "function(c) return c:getDepth(), c:getNearPlane(), c:getFarPlane(), "
                      "c:getProjectionMatrix()[1] end"},
        {"gx.LayerRadialGradient", "function(l) return l:getGLProgram() ~= nil, l:getStartOpacity() end"},
        {"gxui.TabHeader", "function(h) local a = h:getAnchorPoint(); return a.x, a.y end"},
    };
    gx::registerUiManualBindings(L);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string state = std::string("local state = ") + c.state + "\n";
        // state is a local of its chunk, so its definition is put in front of both calls.
        EXPECT_EQ(eval(state + "return state(" + c.name + ":new())"),
                  eval(state + "return state(" + c.name + ":create())"));
    }
}

} // namespace gxtest
