// Script callbacks that remove, stop or replace their caller, and arguments no script may
// pass, against the 2D engine. Run under the sanitizer: a read of a freed caller fails.
#include <string>

#include "LuaRunningSceneTest.h"

namespace gxtest {
namespace {

// The running scene's fixture, with a counter and a texture for the cases.
class LuaCalloutsTest : public LuaRunningSceneTest {
protected:
    // Builds on the base fixture, which supplies the Lua state, the director and the scene; only
    // the two globals that the cases share are added here.
    void SetUp() override {
        LuaRunningSceneTest::SetUp();
        // A fatal assertion returns only from the function it stands in, so a failure in the base
        // SetUp would otherwise carry on here and run script against a scene that was never built.
        if (HasFatalFailure())
            return;
        // Both are Lua globals, since each run() or eval() is a chunk of its own and a local would
        // end with it. The texture is for the case that builds a sprite frame.
        run("calls = 0; texture = gx.Sprite:create():getTexture()");
    }
};

} // namespace

// Each callback takes its caller away (or stops it) from inside; the frames after go on and
// the count says the callback ran.
TEST_F(LuaCalloutsTest, CallbacksThatRemoveOrStopTheirCaller) {
    // The setups work on the globals made in the loop: node is a sprite under parent, and parent
    // is under the scene. A callback can so take away its own node or a node above it.
    const struct {
        const char* name;
        // The names that a callback uses (seq, rep, entry, listener) have to be globals. In "local
        // seq = f(function() seq:stop() end)" the local is not yet in scope inside the function,
        // which would look up a global seq and find nil.
        const char* setup;
    } cases[] = {
        {"node update", "node:scheduleUpdateWithPriorityLua(function() calls = calls + 1\n"
                        "  node:removeFromParent() end, 0)"},
        {"node update, parent goes", "node:scheduleUpdateWithPriorityLua(function() calls = calls + 1\n"
                                     "  parent:removeFromParent() end, 0)"},
        {"call func removes the node",
         "node:runAction(gx.Sequence:create(gx.CallFunc:create(function() calls = calls + 1\n"
         "  node:removeFromParent() end), gx.MoveBy:create(1, {x = 5, y = 0})))"},
        {"call func stops its sequence",
         "seq = gx.Sequence:create(gx.CallFunc:create(function() calls = calls + 1; seq:stop() end),\n"
         "  gx.MoveBy:create(1, {x = 5, y = 0})); node:runAction(seq)"},
        {"call func stops its repeat",
         "rep = gx.RepeatForever:create(gx.Sequence:create(gx.DelayTime:create(0),\n"
         "  gx.CallFunc:create(function() calls = calls + 1; rep:stop() end))); node:runAction(rep)"},
        {"call func stops all",
         "node:runAction(gx.Spawn:create(gx.CallFunc:create(function()\n"
         "  calls = calls + 1; node:stopAllActions() end), gx.MoveBy:create(1, {x = 1, y = 0})))"},
        {"enter handler removes the parent",
         "child = gx.Node:create(); child:registerScriptHandler(function(e)\n"
         "  if e == 'enter' then calls = calls + 1; parent:removeFromParent() end end)\n"
         "holder = gx.Node:create(); holder:addChild(child); node:addChild(holder)"},
        {"exit handler removes the parent",
         "node:registerScriptHandler(function(e) if e == 'exit' and calls == 0 then calls = calls + 1\n"
         "  parent:removeFromParent() end end); node:removeFromParent()"},
        {"handler removes its node on every event",
         "node:registerScriptHandler(function() calls = calls + 1; node:removeFromParent() end)\n"
         // The removal frees the node: adding it back is refused as a freed argument.
         "node:removeFromParent(); pcall(parent.addChild, parent, node)"},
        {"cleanup handler drops the node",
         "node:registerScriptHandler(function(e)\n"
         "  if e == 'cleanup' then calls = calls + 1; node = nil; collectgarbage() end end)\n"
         "node:removeFromParent()"},
        {"script timer removes the node",
         "entry = director:getScheduler():scheduleScriptFunc(function() calls = calls + 1\n"
         "  director:getScheduler():unscheduleScriptEntry(entry); parent:removeFromParent() end, 0, false)"},
        {"custom listener removes itself",
         "listener = gx.EventListenerCustom:create('poke', function() calls = calls + 1\n"
         "  director:getEventDispatcher():removeEventListener(listener); node:removeFromParent() end)\n"
         "director:getEventDispatcher():addEventListenerWithSceneGraphPriority(listener, node)\n"
         "director:getEventDispatcher():dispatchEvent(gx.EventCustom:new('poke'))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a new tree and a count of 0, because the case before may have removed or
        // freed its own.
        run("calls = 0; parent = gx.Node:create(); node = gx.Sprite:create(); parent:addChild(node)\n"
            "scene:addChild(parent)");
        // The tree spends a frame in the running scene before the setup runs, so the callback
        // takes away something that the engine already holds and visits.
        frame();
        run(c.setup);
        // Some callbacks have run by now, such as the exit, cleanup and custom listener ones,
        // which the setup sets off itself. The updates, the actions and the timer need a frame
        // first. The remaining frames walk the engine's lists after the caller has gone.
        for (int i = 0; i < 4; ++i)
            frame();
        // Only zero is ruled out, as the exact count differs: the handler that answers every event
        // can run more than once for one removal, while others run a single time.
        EXPECT_NE(eval("return calls"), "0");
        // The parent may be gone already: then the call raises, which is all right here.
        eval("parent:removeFromParent()");
        // The script's own references keep objects alive, so they are dropped and collected here.
        // The frame that follows then runs without them, and the next case starts with none left
        // over.
        run("parent = nil; node = nil; collectgarbage()");
        frame();
    }
}

// Touch handlers that remove their node on each phase: the dispatch goes on with the others.
TEST_F(LuaCalloutsTest, TouchHandlersThatRemoveTheirNode) {
    // The phase is pasted into the handler's comparison, so each round has the layer remove itself
    // at one point of the same touch: as it starts, as it moves or as it ends.
    for (const char* phase : {"began", "moved", "ended"}) {
        SCOPED_TRACE(phase);
        // The layer's handler adds 1 for each phase that it sees and the item's tap handler adds
        // 10. Each of them drops its global and collects inside the call, so the object can go
        // while the dispatcher is still handing out the touch.
        run(std::string("calls = 0; layer = gx.Layer:create(); scene:addChild(layer)\n"
                        "layer:registerScriptTouchHandler(function(p) calls = calls + 1\n"
                        "  if p == '") +
            phase +
            "' then layer:removeFromParent(); layer = nil; collectgarbage() end; return true end)\n"
            "layer:setTouchEnabled(true)\n"
            "item = gx.MenuItemSprite:create(gx.Sprite:create(), gx.Sprite:create())\n"
            "item:setContentSize({width = 100, height = 100}); item:setPosition(100, 100)\n"
            "menu = gx.Menu:create(); menu:setPosition(0, 0); menu:addChild(item); scene:addChild(menu)\n"
            "item:registerScriptTapHandler(function() calls = calls + 10; menu:removeFromParent(); menu = "
            "nil\n"
            "  collectgarbage() end)");
        frame();
        // The point lies on the 100 by 100 item placed at 100, 100, whether its box is centred
        // there (50 to 150) or starts there (100 to 200).
        touch(gx::EventTouch::EventCode::BEGAN, 120, 120);
        frame();
        // A move of one point stays on the item, so the touch also ends on it and can count as a
        // tap.
        touch(gx::EventTouch::EventCode::MOVED, 121, 121);
        frame();
        touch(gx::EventTouch::EventCode::ENDED, 121, 121);
        frame();
        // Either handler is enough to pass: the sum shows that the touch reached script, not which
        // of the two it reached.
        EXPECT_NE(eval("return calls"), "0");
        // A handler that removed its node has also set the global to nil, so the guards skip what
        // has gone already and remove what this phase left in the scene.
        run("if layer then layer:removeFromParent() end; if menu then menu:removeFromParent() end\n"
            "layer = nil; menu = nil; item = nil; collectgarbage()");
        frame();
    }
}

// Arguments and calls out of order: an error naming the call, or a documented no-op, and the
// frames after go on.
TEST_F(LuaCalloutsTest, BadArgumentsGetAnErrorOrANoOp) {
    // Each entry is one chunk and the exact text that eval() gives for it. Indices past the ends
    // count as a no-op: a sequence of two actions has them at 0 and 1, so getAction(2) and
    // getAction(-1) answer nil and getAction(1) does not.
    const struct {
        // The counts 1e10 and 1e12 are more than a 32-bit integer holds, and the messages must
        // show them whole. The limit therefore has to be tested on the script's number, before it
        // is narrowed.
        const char* code;
        // Results are joined by a space, and a raised error becomes "error: " and its message.
        // Where a message ends in [string "..."]:1, Lua has put in the start of the chunk's own
        // source, shortened if long, so editing the code of such an entry changes its expected
        // text too.
        const char* expected;
    } cases[] = {
        {"director:pushScene(nil)",
         "error: gx.Director:pushScene: argument 1 ('scene') is nil or a freed object; a gx.Scene is needed, "
         "got nil ([string \"director:pushScene(nil)\"]:1)"},
        {"director:runWithScene(nil)",
         "error: gx.Director:runWithScene: argument 1 ('scene') is nil or a freed object; a gx.Scene is "
         "needed, got nil ([string \"director:runWithScene(nil)\"]:1)"},
        {"director:replaceScene(nil)",
         "error: gx.Director:replaceScene: argument 1 ('scene') is nil or a freed object; a gx.Scene is "
         "needed, got nil ([string \"director:replaceScene(nil)\"]:1)"},
        {"gx.Speed:create(gx.MoveBy:create(1, {x = 1, y = 0}), 1):setInnerAction(nil)",
         "error: gx.Speed:setInnerAction: argument 1 ('action') is nil or a freed object; a "
         "gx.ActionInterval is needed, got nil ([string \"gx.Speed:create(gx.MoveBy:create(1, {x = 1, "
         "y...\"]:1)"},
        {"gx.RepeatForever:create(gx.DelayTime:create(1)):setInnerAction(nil)",
         "error: gx.RepeatForever:setInnerAction: argument 1 ('action') is nil or a freed object; a "
         "gx.ActionInterval is needed, got nil ([string "
         "\"gx.RepeatForever:create(gx.DelayTime:create(1...\"]:1)"},
        {"local s = gx.Sequence:create(gx.DelayTime:create(1), gx.DelayTime:create(1))\n"
         "return s:getAction(2), s:getAction(-1), s:getAction(1) ~= nil",
         "nil nil true"},
        {"local r = gx.RepeatForever:create(gx.DelayTime:create(1)); r:setInnerAction(r)",
         "error: gx.RepeatForever:setInnerAction: argument 1 ('action') holds this action; it would step "
         "itself without end"},
        {"local r = gx.Repeat:create(gx.DelayTime:create(1), 2); "
         "r:setInnerAction(gx.Sequence:create(gx.DelayTime:create(1), r))",
         "error: gx.Repeat:setInnerAction: argument 1 ('action') holds this action; it would step itself "
         "without end"},
        {"local g = gx.NodeGrid:create(); local h = gx.Node:create(); h:addChild(g); g:setTarget(h)",
         "error: gx.NodeGrid:setTarget: argument 1 ('target') is the grid node or a node above it; it "
         "would be visited without end"},
        {"gx.ParticleSystemQuad:createWithTotalParticles(1e10)",
         "error: gx.ParticleSystemQuad:createWithTotalParticles: argument 1 ('numberOfParticles') is "
         "10000000000, past the cap of 1000000"},
        {"gx.ParticleSystemQuad:createWithTotalParticles(10):setTotalParticles(1e10)",
         "error: gx.ParticleSystem:setTotalParticles: argument 1 ('totalParticles') is 10000000000, past the "
         "cap of 1000000"},
        {"gx.DrawNode:create():drawPolygon({}, 0, {r = 1, g = 1, b = 1, a = 1}, 1, {r = 1, g = 1, b = 1, a = "
         "1})",
         "error: gx.DrawNode:drawPolygon: argument 2 ('count') must be a number of points above 0"},
        {"gx.CardinalSplineTo:create(0.1, {}, 0)",
         "error: gx.CardinalSplineTo:create: argument 2 ('points') holds no point; a table of {x =, y =} is "
         "needed"},
        {"gx.BezierTo:create(0.1, {})",
         "error: gx.BezierTo:create: argument 2 ('points') holds 0 points; three are needed, the two control "
         "points and the end"},
        {"local t = gx.RenderTexture:create(16, 16); t:endToLua(); t:endToLua(); return 'on'", "on"},
        // The Director's services are its own wiring, nil or not.
        {"director:setScheduler(nil)",
         "error: gx.Director:setScheduler: argument 1 ('scheduler') is nil or a freed object; a gx.Scheduler "
         "is needed, got nil ([string \"director:setScheduler(nil)\"]:1)"},
        {"director:setActionManager(nil)",
         "error: gx.Director:setActionManager: argument 1 ('actionManager') is nil or a freed object; a "
         "gx.ActionManager is needed, got nil ([string \"director:setActionManager(nil)\"]:1)"},
        {"director:setEventDispatcher(nil)",
         "error: gx.Director:setEventDispatcher is the Director's own wiring: the listeners on its "
         "dispatcher "
         "would go quiet; turn input off with dispatcher:setInputEnabled(false)"},
        {"local p = gx.PointArray:create(1e10); p:addControlPoint({x = 1, y = 2}); return p:count()", "1"},
        {"director:initProjectionMatrixStack(1e12)",
         "error: gx.Director:initProjectionMatrixStack: argument 1 ('stackCount') is 1000000000000, past the "
         "cap of 64"},
        {"director:pushProjectionMatrix(0); director:popProjectionMatrix(0); return 'kept'", "kept"},
        {"gx.Node:create():convertTouchToNodeSpaceAR(nil)",
         "error: gx.Node:convertTouchToNodeSpaceAR: argument 1 ('touch') is nil or a freed object; a "
         "gx.Touch is needed, got nil ([string \"gx.Node:create():convertTouchToNodeSpaceAR(nil)\"]:1)"},
        {"local n = gx.Node:create(); scene:addChild(n); n:setUserObject(scene)",
         "error: gx.Node:setUserObject: argument 1 ('userObject') is the node itself, a node above it or a "
         "node holding it; it would never be freed"},
        {"local n = gx.Node:create(); n:setUserObject(n)",
         "error: gx.Node:setUserObject: argument 1 ('userObject') is the node itself, a node above it or a "
         "node holding it; it would never be freed"},
        {"local n = gx.Node:create(); local m = gx.Node:create(); m:setUserObject(n); n:setUserObject(m)",
         "error: gx.Node:setUserObject: argument 1 ('userObject') is the node itself, a node above it or a "
         "node holding it; it would never be freed"},
        {"local n = gx.Node:create(); n:setUserObject(gx.Node:create()); n:setUserObject(nil)\n"
         "return n:getUserObject() == nil",
         "true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The whole text is compared, so rewording a message in the bindings means changing it
        // here as well.
        EXPECT_EQ(eval(c.code), c.expected);
        // A frame after each entry makes the engine use whatever the call left behind, such as a
        // scene or a service that should not have been replaced.
        frame();
    }
    // The log is read once after the loop. These lines come from the engine's own classes, next to
    // what the script sees: ending a render texture without a begin gives the script no error, so
    // the log is the only sign of it.
    EXPECT_TRUE(logged("RenderTexture::end: there is no begin to end"));
    // The same call also raised a script error above, so the refusal is expected both in the
    // binding's message and in the engine's log.
    EXPECT_TRUE(logged("RepeatForever::setInnerAction: the action holds this one, a cycle"));
    EXPECT_TRUE(
        logged("Node::setUserObject: an object that is this node or holds it is refused; neither would be "
               "freed"));
}

// Running actions stopped from a script, and an animation run on a plain node: the manager
// drops them and the node stays where it was.
TEST_F(LuaCalloutsTest, ActionsStoppedFromOutsideOrOnTheWrongNodeAreDropped) {
    // The first three are actions that wrap others (a nested sequence, an endless repeat, a
    // speed), and stopping the outer one must end what it drives. The last leaves stopLater nil,
    // as its animation runs on a plain node and is to be dropped without a stop.
    const char* cases[] = {
        "a = gx.Sequence:create(gx.MoveBy:create(0.01, {x = 5, y = 0}), gx.Sequence:create(\n"
        "  gx.MoveBy:create(0.01, {x = 5, y = 0}), gx.MoveBy:create(0.01, {x = 5, y = 0})))\n"
        "node:runAction(a); stopLater = a",
        "a = gx.RepeatForever:create(gx.MoveBy:create(0.1, {x = 5, y = 0})); node:runAction(a); stopLater = "
        "a",
        "a = gx.Speed:create(gx.MoveBy:create(1, {x = 5, y = 0}), 2); node:runAction(a); stopLater = a",
        "local anim = gx.Animation:createWithSpriteFrames({gx.SpriteFrame:createWithTexture(texture,\n"
        "  {x = 0, y = 0, width = 1, height = 1})}, 0.1)\n"
        "plain = gx.Node:create(); scene:addChild(plain); plain:runAction(gx.Animate:create(anim))",
    };
    for (const char* setup : cases) {
        SCOPED_TRACE(setup);
        // stopLater is cleared so that the last case does not stop the action of the case before
        // it.
        run("node = gx.Node:create(); scene:addChild(node); stopLater = nil");
        run(setup);
        frame();
        // The position is read in the same chunk as the stop, after the one frame that may have
        // moved the node. Any later change would come from an action that went on.
        run("if stopLater then stopLater:stop() end; x = node:getPositionX()");
        for (int i = 0; i < 3; ++i)
            frame();
        // In the animation case node itself runs nothing, so the log line checked after the loop
        // is what covers the plain node.
        EXPECT_EQ(eval("return node:getPositionX() == x, node:getNumberOfRunningActions()"), "true 0");
        run("node:removeFromParent(); if plain then plain:removeFromParent() end; plain = nil");
    }
    EXPECT_TRUE(logged("Animate::startWithTarget: the target is not a sprite"));
}

// One action on two nodes would write into the second after it is gone: a second run of an
// action still listed is refused, and the first node goes on as before.
TEST_F(LuaCalloutsTest, AnActionRunsOnOneNodeAtATime) {
    // The second runAction is the one refused: the move stays with a, and b never gets it.
    run("a = gx.Node:create(); b = gx.Node:create(); scene:addChild(a); scene:addChild(b)\n"
        "move = gx.MoveBy:create(1, {x = 60, y = 0}); a:runAction(move); b:runAction(move)");
    frame();
    // With b freed, a step that still wrote to it would be a read or write of freed memory in the
    // frames below.
    run("b:removeFromParent(); b = nil; collectgarbage()");
    for (int i = 0; i < 3; ++i)
        frame();
    // The move takes a whole second, so after these few frames it is still listed on a (1) and has
    // moved it to the right of 0.
    EXPECT_EQ(eval("return a:getNumberOfRunningActions(), a:getPositionX() > 0"), "1 true");
    EXPECT_TRUE(logged("ActionManager: the action runs on a node already; run a clone on another"));
    run("a:removeFromParent()");

    // Stopped by a script, it stays listed until the next frame: run at once on a node only
    // the manager would hold, it was stepped there and again, once that node had gone, from
    // the first node's list.
    loggedLines().clear();
    // The move is under way on c for a frame before it is stopped, so that the stop meets an
    // action the manager is already stepping.
    run("c = gx.Node:create(); scene:addChild(c); move = gx.MoveBy:create(1, {x = 60, y = 0})\n"
        "c:runAction(move)");
    frame();
    // The new node is held by no script variable, so once the run is refused nothing needs to keep
    // it. The stop, the second run and the reading of x share a chunk, with no frame between them
    // in which the stopped action could leave the list.
    run("move:stop(); gx.Node:create():runAction(move); x = c:getPositionX(); collectgarbage()");
    for (int i = 0; i < 3; ++i)
        frame();
    // The next frame drops the stopped action, hence 0, and c stays at the x read right after the
    // stop.
    EXPECT_EQ(eval("return c:getNumberOfRunningActions(), c:getPositionX() == x"), "0 true");
    // The first half logged the same words. Clearing the lines in between is what makes this check
    // prove the second refusal.
    EXPECT_TRUE(logged("ActionManager: the action runs on a node already; run a clone on another"));
    run("c:removeFromParent()");
}

// Trees that would enter, leave or draw themselves without end: the add is refused and the
// frames after go on. A transition runs only as the Director's scene, and is made once.
TEST_F(LuaCalloutsTest, AddsThatWouldCloseALoopAreRefused) {
    const struct {
        // Each chunk returns true when the add was refused. The third catches the error with
        // pcall, searches it as plain text (the final true) so that dots and brackets are not
        // pattern signs, and then adds the tree to the scene so that the frames visit it.
        const char* code;
        const char* log;
    } cases[] = {
        {"t = gx.TransitionCrossFade:create(0.0001, gx.Scene:create()); scene:addChild(t)\n"
         "return t:getParent() == nil",
         "Node::addChild: a transition runs as the Director's scene, not as a child"},
        {"t = gx.TransitionMoveInB:create(0.0001, gx.Scene:create()); local w = gx.ProtectedNode:create()\n"
         "scene:addChild(w); w:addProtectedChild(t); return t:getParent() == nil",
         "ProtectedNode::addProtectedChild: a transition runs as the Director's scene, not as a child"},
        // The loop is a script error, as well.
        {"local p = gx.ProtectedNode:create(); local n = gx.Node:create(); n:addChild(p)\n"
         "local _, refusal = pcall(function() p:addProtectedChild(n) end); scene:addChild(n)\n"
         "return n:getParent() == scene and refusal:find('gx.ProtectedNode:addProtectedChild: refused a hold "
         "that "
         "would close a loop', 1, true) ~= nil",
         "ProtectedNode::addProtectedChild: the child is this node or holds it (an ancestor, or through what "
         "it "
         "keeps); it would hold itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(eval(c.code), "true");
        // A loop that had been closed would show here, as the visit would go down it without end.
        for (int i = 0; i < 3; ++i)
            frame();
        // The lines are not cleared between entries, so each needs a log text that no other entry
        // produces, as these three have.
        EXPECT_TRUE(logged(c.log));
    }

    // Made again while it runs, a transition would take itself as the scene it leaves.
    run("after = gx.Scene:create(); t = gx.TransitionFade:create(0.01, after); director:replaceScene(t)");
    // One loop puts the transition in as the running scene, which is the state in which the second
    // init has to be refused.
    director->mainLoop(1.0f / 60);
    EXPECT_EQ(eval("return t:initWithDuration(1, gx.Scene:create())"), "false");
    // Six loops of 1/60 second make 0.1 second, ten times the fade of 0.01, so the transition has
    // time to finish and hand over.
    for (int i = 0; i < 6; ++i)
        director->mainLoop(1.0f / 60);
    // The scene given at creation takes over, not the one passed to the refused init, so the
    // refusal left the running transition as it was.
    EXPECT_EQ(eval("return director:getRunningScene() == after"), "true");
    EXPECT_TRUE(logged("TransitionScene: a transition is made once; create another"));
}

} // namespace gxtest
