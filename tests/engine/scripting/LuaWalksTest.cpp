// Script handlers run from the engine's walks (enter, exit, the transition calls, cleanup, the
// scene stack, the visit and the render) and from calls that call out (a container's add and
// remove, a selection, a stencil, a save, a touch), and take nodes away from there: the walk or
// call goes on without reading what they freed, each node still in the tree runs, and none
// runs outside it. Run under the sanitizer.
#include <string>
#include <vector>

#include "2d/ClippingNode.h"
#include "2d/ProtectedNode.h"
#include "LuaRunningSceneTest.h"
#include "TestPaths.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerTouch.h"
#include "io/FileUtils.h"
#include "scripting/LuaUiManualBindings.h"
#include "support/TempFolder.h"

namespace gxtest {
namespace {

// The nodes a running tree holds (children, protected children, stencils), each expected to
// run.
int countRunningTree(const gx::Node* node) {
    EXPECT_TRUE(node->isRunning()) << "a node of the running tree, named '" << node->getName()
                                   << "', does not run";
    int count = 1;
    for (const gx::Node* child : node->getChildren())
        count += countRunningTree(child);
    if (const auto* owner = dynamic_cast<const gx::ProtectedNode*>(node))
        for (const gx::Node* part : owner->getProtectedChildren())
            count += countRunningTree(part);
    if (const auto* clipping = dynamic_cast<const gx::ClippingNode*>(node))
        if (clipping->getStencil())
            count += countRunningTree(clipping->getStencil());
    return count;
}

class LuaWalksTest : public LuaRunningSceneTest {
protected:
    void SetUp() override {
        LuaRunningSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        gx::registerUiManualBindings(L);
        _writablePath = gx::FileUtils::getInstance()->getWritablePath();
        gx::FileUtils::getInstance()->setWritablePath(_folder.slashed());
        run("sheet = '" VOSTEL_TEST_DATA "/sprites/sheet.png'\n"
            "font = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'\n"
            "calls = 0");
        _outside = runningOutsideTheTree();
    }
    void TearDown() override {
        gx::FileUtils::getInstance()->setWritablePath(_writablePath);
        LuaRunningSceneTest::TearDown();
    }

    // Nodes that run but are not in the running scene's tree.
    int runningOutsideTheTree() {
        return gx::Node::getAttachedNodeCount() - countRunningTree(director->getRunningScene());
    }
    void expectTreeConsistent() { EXPECT_EQ(runningOutsideTheTree(), _outside); }

    testsupport::TempFolder _folder{"gx-lua-walks", testsupport::TempFolder::Where::Program};
    std::string _writablePath;
    int _outside = 0;
};

// What the matrix below builds from: kinds of node that carry the handler, holders of kinds of
// children, what the handler does, and the walks that call it.
const char* const kMatrixPrelude = R"(
kinds = {
  node = function() return gx.Node:create() end,
  particles = function() return gx.ParticleSystemQuad:createWithTotalParticles(10) end,
  clipping = function() local c = gx.ClippingNode:create(gx.Node:create()) c:addChild(gx.Node:create()) return c end,
  protected = function() local p = gx.ProtectedNode:create() p:addProtectedChild(gx.Node:create()) return p end,
  widget = function() return gxui.Layout:create() end,
}
holders = {
  node = {
    make = function() return gx.Node:create() end,
    add = function(h, c) h:addChild(c) end,
    remove = function(h, c) h:removeChild(c) end,
    removeAll = function(h) h:removeAllChildrenWithCleanup(true) end,
  },
  protected = {
    make = function() return gx.ProtectedNode:create() end,
    add = function(h, c) h:addProtectedChild(c) end,
    remove = function(h, c) h:removeProtectedChild(c) end,
    removeAll = function(h) h:removeAllProtectedChildrenWithCleanup(true) end,
  },
}
-- g holds the case's nodes: the holder h and its children a, n (the handler's) and b.
actions = {
  itself = function() holder.remove(g.h, g.n) end,
  fromParent = function() g.n:removeFromParent() end,
  parent = function() g.h:removeFromParent() end,
  emptyParent = function() holder.removeAll(g.h) end,
  sibling = function() holder.remove(g.h, g.b) end,
}
-- Once, on the event: the action, then every script reference goes and garbage is collected.
function arm(event, action)
  g.n:registerScriptHandler(function(e)
    if e ~= event or fired then return end
    fired = true
    actions[action]()
    g = {}
    collectgarbage()
    collectgarbage()
  end)
end
)";

struct Walk {
    const char* name;
    bool holderInScene; // added and drawn before the walk
    bool nodeAdded;     // n among the holder's children before the walk
    const char* code;
    std::vector<const char*> events;
};

} // namespace

// Every kind of life-cycle handler, on plain nodes and on classes whose overrides go on after
// the base's call (a layout runs the widget's), under plain and protected holders,
// takes its node, its parent or a sibling away in every walk that calls it.
TEST_F(LuaWalksTest, LifeCycleHandlersTakeNodesAwayInEveryWalk) {
    run(kMatrixPrelude);
    const std::vector<Walk> walks = {
        {"parent enters", false, true, "scene:addChild(g.h)", {"enter", "enterTransitionFinish"}},
        {"add to a running parent", true, false, "holder.add(g.h, g.n)", {"enter", "enterTransitionFinish"}},
        {"parent leaves", true, true, "g.h:removeFromParent()", {"exitTransitionStart", "exit", "cleanup"}},
        {"parent empties", true, true, "holder.removeAll(g.h)", {"exitTransitionStart", "exit", "cleanup"}},
        {"removed", true, true, "holder.remove(g.h, g.n)", {"exitTransitionStart", "exit", "cleanup"}},
        {"scene pushed over",
         true,
         true,
         "director:pushScene(gx.Scene:create())",
         {"exitTransitionStart", "exit"}},
        {"scene back",
         true,
         true,
         "director:pushScene(gx.Scene:create())",
         {"enter", "enterTransitionFinish"}},
    };
    const char* const kinds[] = {"node", "particles", "clipping", "protected", "widget"};
    const char* const holders[] = {"node", "protected"};
    const char* const actions[] = {"itself", "fromParent", "parent", "emptyParent", "sibling"};
    for (const Walk& walk : walks) {
        for (const char* holder : holders) {
            for (const char* kind : kinds) {
                for (const char* event : walk.events) {
                    for (const char* action : actions) {
                        SCOPED_TRACE(std::string(walk.name) + ", " + holder + " holder, " + kind + " node, " +
                                     event + " handler, " + action);
                        const std::string makeNode = std::string("g.n = kinds.") + kind + "()";
                        run(std::string("fired = false; holder = holders.") + holder +
                            "\ng = {h = holder.make(), a = gx.Node:create(), b = gx.Node:create()}\n" +
                            (walk.nodeAdded ? makeNode + " holder.add(g.h, g.a) holder.add(g.h, g.n)"
                                            : "holder.add(g.h, g.a)") +
                            " holder.add(g.h, g.b)");
                        if (walk.holderInScene) {
                            run("scene:addChild(g.h)");
                            frame();
                        }
                        // Made after the frame, which frees what nothing holds.
                        if (!walk.nodeAdded)
                            run(makeNode);
                        const bool back = std::string(walk.name) == "scene back";
                        if (!back)
                            run(std::string("arm('") + event + "', '" + action + "')");
                        run(walk.code);
                        frame();
                        if (back) {
                            run(std::string("arm('") + event + "', '" + action + "') director:popScene()");
                            frame();
                        } else if (std::string(walk.name) == "scene pushed over") {
                            run("director:popScene()");
                            frame();
                        }
                        frame();
                        EXPECT_EQ(eval("return fired"), "true");
                        expectTreeConsistent();
                        run("g = {} collectgarbage()");
                        director->getRunningScene()->removeAllChildren();
                        frame();
                    }
                }
            }
        }
    }
}

namespace {

// A call or a drawing step that calls a handler, which takes the container (the global c, in
// the scene) or another node away and counts itself in `calls`.
struct Callout {
    const char* name;
    const char* setup;   // run, then a frame drains the pool: only the tree holds c
    const char* trigger; // the call, then frames
};

const char* const kCalloutPrelude = R"(
-- On the event, once: c leaves the scene and every script reference to it goes.
function removesContainer(node, event)
  node:registerScriptHandler(function(e)
    if e ~= event or not c then return end
    calls = calls + 1
    c:removeFromParent()
    c = nil
    collectgarbage()
  end)
  return node
end
)";

const Callout kContainerCallouts[] = {
    {"Layout:addChild, enter", "c = gxui.Layout:create()",
     "c:addChild(removesContainer(gx.Node:create(), 'enter'))"},
    {"Layout:removeChild, exit",
     "c = gxui.Layout:create() item = removesContainer(gx.Node:create(), 'exit') c:addChild(item)",
     "c:removeChild(item)"},
    {"ListView:pushBackCustomItem, enter", "c = gxui.ListView:create()",
     "c:pushBackCustomItem(removesContainer(gxui.Layout:create(), 'enter'))"},
    {"ListView:insertCustomItem, enter",
     "c = gxui.ListView:create() c:pushBackCustomItem(gxui.Layout:create())",
     "c:insertCustomItem(removesContainer(gxui.Layout:create(), 'enter'), 0)"},
    {"ListView:removeItem, cleanup",
     "c = gxui.ListView:create() c:pushBackCustomItem(removesContainer(gxui.Layout:create(), 'cleanup'))",
     "c:removeItem(0)"},
    {"PageView:addPage, enter", "c = gxui.PageView:create()",
     "c:addPage(removesContainer(gxui.Layout:create(), 'enter'))"},
    {"PageView:removePage, exit",
     "c = gxui.PageView:create() page = removesContainer(gxui.Layout:create(), 'exit') c:addPage(page)",
     "c:removePage(page)"},
    {"TabControl:insertTab, enter", "c = gxui.TabControl:create()",
     "c:insertTab(0, removesContainer(gxui.TabHeader:create('tab', sheet, sheet), 'enter'), "
     "gxui.Layout:create())"},
    {"TabControl:removeTab, exit",
     "c = gxui.TabControl:create() c:insertTab(0, gxui.TabHeader:create('tab', sheet, sheet), "
     "removesContainer(gxui.Layout:create(), 'exit'))",
     "c:removeTab(0)"},
    {"ParticleBatchNode:addChild, enter",
     "c = gx.ParticleBatchNode:createWithTexture(gx.Sprite:create(sheet):getTexture(), 10)",
     "c:addChild(removesContainer(gx.ParticleSystemQuad:createWithTotalParticles(10), 'enter'))"},
    {"ParticleBatchNode:removeChild, cleanup",
     "c = gx.ParticleBatchNode:createWithTexture(gx.Sprite:create(sheet):getTexture(), 10)\n"
     "system = removesContainer(gx.ParticleSystemQuad:createWithTotalParticles(10), 'cleanup') "
     "c:addChild(system)",
     "c:removeChild(system, true)"},
    {"ProtectedNode:addProtectedChild, enter", "c = gx.ProtectedNode:create()",
     "c:addProtectedChild(removesContainer(gx.Node:create(), 'enter'))"},
    {"TMXLayer:removeAllChildren, cleanup",
     "c = gx.TMXTiledMap:create('" VOSTEL_TEST_DATA "/tilemaps/ortho.tmx') layer = c:getLayer('ground')\n"
     "removesContainer(layer:getTileAt({x = 1, y = 1}), 'cleanup')",
     "layer:removeAllChildren()"},
    {"RadioButtonGroup:setSelectedButton, the old button's listener removes the group",
     "c = gxui.RadioButtonGroup:create()\n"
     "for i = 1, 2 do local b = gxui.RadioButton:create(sheet, sheet) c:addChild(b) c:addRadioButton(b) end\n"
     "c:getRadioButtonByIndex(0):addEventListener(function(sender, event)\n"
     "  if event ~= 0 and c then calls = calls + 1 c:removeFromParent() c = nil collectgarbage() end end)",
     "c:setSelectedButton(1)"},
    {"RadioButtonGroup:setSelectedButton, the old button's listener removes the new button",
     "c = gxui.RadioButtonGroup:create()\n"
     "for i = 1, 2 do local b = gxui.RadioButton:create(sheet, sheet) c:addChild(b) c:addRadioButton(b) end\n"
     "second = c:getRadioButtonByIndex(1)\n"
     "c:getRadioButtonByIndex(0):addEventListener(function(sender, event)\n"
     "  if event ~= 0 and second then calls = calls + 1 c:removeRadioButton(second) "
     "second:removeFromParent()\n"
     "    second = nil collectgarbage() end end)",
     "c:setSelectedButton(1)"},
    {"ClippingNode:setStencil, the old stencil's exit",
     "c = gx.ClippingNode:create() c:addChild(gx.Node:create()) "
     "c:setStencil(removesContainer(gx.Node:create(), 'exit'))",
     "c:setStencil(gx.Node:create())"},
    {"ClippingNode:setStencil, the new stencil's enter",
     "c = gx.ClippingNode:create() c:addChild(gx.Node:create())",
     "c:setStencil(removesContainer(gx.Node:create(), 'enter'))"},
    {"RenderTexture:saveToFile, the texture dropped before the frame draws",
     "c = gx.RenderTexture:create(16, 16)",
     "c:saveToFile('walks.png') c:removeFromParent() c = nil collectgarbage() calls = calls + 1"},
    {"RenderTexture:saveToFile after the frame drew, the texture dropped before the next",
     "c = gx.RenderTexture:create(16, 16)",
     "listener = gx.EventListenerCustom:create('director_after_draw', function()\n"
     "  if not c then return end\n"
     "  calls = calls + 1 c:saveToFile('walks.png') c:removeFromParent() c = nil\n"
     "  director:getEventDispatcher():removeEventListener(listener) listener = nil collectgarbage() end)\n"
     "director:getEventDispatcher():addEventListenerWithFixedPriority(listener, 1)"},
    {"RenderTexture:saveToFile from its own callback, while the frame draws",
     "c = gx.RenderTexture:create(16, 16)",
     "c:saveToFile('walks.png', true, function()\n"
     "  if calls == 0 then calls = calls + 1 c:saveToFile('walks.png') end end)"},
    {"RenderTexture:saveToFile, the callback removes the texture", "c = gx.RenderTexture:create(16, 16)",
     "c:saveToFile('walks.png', true, function()\n"
     "  calls = calls + 1 c:removeFromParent() c = nil collectgarbage() end)"},
    {"a GL draw handler removes a sibling whose command is queued",
     "c = gx.Node:create() gl = gx.GLNode:create() c:addChild(gl) sibling = gx.Sprite:create(sheet) "
     "c:addChild(sibling)",
     "gl:registerScriptDrawHandler(function()\n"
     "  if sibling then calls = calls + 1 sibling:removeFromParent() sibling = nil collectgarbage() end "
     "end)"},
    {"a GL draw handler removes its parent",
     "c = gx.Node:create() gl = gx.GLNode:create() c:addChild(gl) c:addChild(gx.Sprite:create(sheet))",
     "gl:registerScriptDrawHandler(function()\n"
     "  if c then calls = calls + 1 c:removeFromParent() c = nil gl = nil collectgarbage() end end)"},
    {"a GL draw handler makes clipping nodes, render textures and grids",
     "c = gx.Node:create() gl = gx.GLNode:create() c:addChild(gl) c:addChild(gx.Sprite:create(sheet))",
     "gl:registerScriptDrawHandler(function()\n"
     "  if calls > 0 then return end\n"
     "  calls = calls + 1\n"
     "  for i = 1, 20 do gx.ClippingNode:create() gx.NodeGrid:create() gx.RenderTexture:create(4, 4) end "
     "end)"},
};

} // namespace

// Calls that run a handler and go on with their container, and handlers that run while the
// frame draws: whatever the handler takes away lives as long as the call or the frame needs it.
TEST_F(LuaWalksTest, CallsAndDrawingHandlersTakeTheirContainerAway) {
    run(kCalloutPrelude);
    for (const Callout& c : kContainerCallouts) {
        SCOPED_TRACE(c.name);
        run("calls = 0");
        run(c.setup);
        run("scene:addChild(c)");
        frame();
        run(c.trigger);
        for (int i = 0; i < 3; ++i)
            frame();
        EXPECT_EQ(eval("return calls"), "1");
        expectTreeConsistent();
        run("c = nil item = nil page = nil system = nil layer = nil second = nil gl = nil sibling = nil\n"
            "collectgarbage()");
        director->getRunningScene()->removeAllChildren();
        frame();
    }
}

// Handlers that ask, on every event of a kind, for the removal that sends them that event:
// the removal under way is not asked again, and each handler runs once.
TEST_F(LuaWalksTest, HandlersAskingAgainForTheRemovalUnderWay) {
    const struct {
        const char* name;
        const char* setup; // the handler on `n`, then `route` takes it away
        const char* route;
    } cases[] = {
        {"removeProtectedChild from its exit",
         "p = gx.ProtectedNode:create() n = gx.Node:create() p:addProtectedChild(n)\n"
         "every('exit', function() p:removeProtectedChild(n) end)",
         "p:removeProtectedChild(n)"},
        {"removeFromParent of a protected child from its cleanup",
         "p = gx.ProtectedNode:create() n = gx.Node:create() p:addProtectedChild(n)\n"
         "every('cleanup', function() n:removeFromParent() end)",
         "n:removeFromParent()"},
        {"removeAllProtectedChildren from its exit",
         "p = gx.ProtectedNode:create() n = gx.Node:create() p:addProtectedChild(n) "
         "p:addProtectedChild(gx.Node:create())\n"
         "every('exit', function() p:removeAllProtectedChildrenWithCleanup(true) end)",
         "p:removeAllProtectedChildren()"},
        {"removeAllChildrenWithCleanup on its parent from its exit",
         "p = gx.Node:create() n = gx.Node:create() p:addChild(n) p:addChild(gx.Node:create())\n"
         "every('exit', function() p:removeAllChildrenWithCleanup(true) end)",
         "p:removeAllChildren()"},
        {"removeAllChildrenWithCleanup on its parent from its cleanup",
         "p = gx.Node:create() n = gx.Node:create() p:addChild(n) p:addChild(gx.Node:create())\n"
         "every('cleanup', function() p:removeAllChildrenWithCleanup(true) end)",
         "n:removeFromParent()"},
    };
    run("function every(event, action) n:registerScriptHandler(function(e)\n"
        "  if e == event then calls = calls + 1 action() end end) end");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run("calls = 0");
        run(c.setup);
        run("scene:addChild(p)");
        frame();
        run(c.route);
        frame();
        EXPECT_EQ(eval("return calls"), "1");
        expectTreeConsistent();
        run("p:removeFromParent() p = nil n = nil collectgarbage()");
        frame();
    }
}

// A light that takes itself away in its enter handler, and one skipped by an exit walk after a
// sibling removed itself, leave the scene's list of lights: a lit draw would read them freed.
TEST_F(LuaWalksTest, LightsLeaveTheSceneListWhateverTheirHandlersDo) {
    const char* const cases[] = {
        "light = gx.PointLight:create({x = 0, y = 0, z = 0}, {r = 255, g = 255, b = 255}, 100)\n"
        "light:registerScriptHandler(function(e)\n"
        "  if e == 'enter' then light:removeFromParent() light = nil collectgarbage() end end)\n"
        "holder = gx.Node:create() holder:addChild(light) scene:addChild(holder) holder = nil",

        "holder = gx.Node:create() scene:addChild(holder)\n"
        "first = gx.Node:create() holder:addChild(first)\n"
        "holder:addChild(gx.PointLight:create({x = 0, y = 0, z = 0}, {r = 255, g = 255, b = 255}, 100))\n"
        "first:registerScriptHandler(function(e) if e == 'exit' then first:removeFromParent() end end)",
    };
    for (const char* setup : cases) {
        SCOPED_TRACE(setup);
        run(setup);
        frame();
        run("if holder then holder:removeFromParent() end holder = nil first = nil collectgarbage()");
        frame();
        EXPECT_TRUE(director->getRunningScene()->getLights().empty());
        expectTreeConsistent();
    }
}

// A label's letters taken by a script, then a shorter string: the letters past its end go.
TEST_F(LuaWalksTest, ALabelShortenedDropsTheLettersPastItsEnd) {
    run("label = gx.Label:createWithTTF('Hello', font, 20) scene:addChild(label)");
    frame();
    run("for i = 0, 4 do label:getLetter(i):registerScriptHandler(function(e) if e == 'cleanup' then calls = "
        "calls + 1 end end) end\n"
        "label:setString('He')");
    frame();
    EXPECT_EQ(eval("return calls, label:getLetter(1) ~= nil, label:getLetter(3) == nil"), "3 true true");
    run("label:setString('') label:removeFromParent() label = nil");
    frame();
}

// popScene from the exit handler of the scene being popped, two scenes on the stack: the scene
// it pops to is held until it runs.
TEST_F(LuaWalksTest, PopSceneFromTheExitOfTheScenePopped) {
    run("first = gx.Scene:create() director:replaceScene(first)");
    frame();
    run("second = gx.Scene:create() director:pushScene(second)");
    frame();
    run("second:registerScriptHandler(function(e)\n"
        "  if e == 'exit' and calls == 0 then calls = calls + 1 director:popScene() end end)\n"
        "first = nil second = nil collectgarbage()\n"
        "director:popScene()");
    frame();
    frame();
    EXPECT_EQ(eval("return calls, director:getRunningScene() ~= nil"), "1 true");
}

// A touch handler that cancels its own touch while it is dispatched: the listeners of every
// touch at once, after it in the same dispatch, still read the touch.
TEST_F(LuaWalksTest, ATouchHandlerCancelsItsOwnTouch) {
    run("under = gx.Layer:create() scene:addChild(under)\n"
        "under:registerScriptTouchHandler(function(phase, points)\n"
        "  if phase == 'moved' then seen = points[1] end return true end, true, 0, false)\n"
        "under:setTouchEnabled(true)\n"
        "over = gx.Layer:create() scene:addChild(over)\n"
        "over:registerScriptTouchHandler(function(phase, x, y)\n"
        "  if phase == 'moved' then\n"
        "    calls = calls + 1\n"
        "    refused = not pcall(director.handleTouchesCancel, director, 7, x, y)\n"
        "  end\n"
        "  return true end, false, 0, false)\n"
        "over:setTouchEnabled(true)");
    // A script may not step the frame loop from a handler; the engine's own code may: its
    // listener, after the layers' one-by-one handler and before their all-at-once one, cancels
    // the touch the dispatch still hands on.
    auto* canceller = gx::EventListenerTouchOneByOne::create();
    canceller->onTouchBegan = [](gx::Touch*, gx::Event*) { return true; };
    canceller->onTouchMoved = [this](gx::Touch* touch, gx::Event*) {
        director->handleTouchesCancel(7, touch->getLocationInView().x, touch->getLocationInView().y);
    };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(canceller, 1);
    frame();
    director->handleTouchesBegin(7, 100, 100);
    director->handleTouchesMove(7, 110, 110);
    frame();
    EXPECT_EQ(eval("return calls, refused, seen ~= nil"), "1 true true");
    director->getEventDispatcher()->removeEventListener(canceller);
    run("under:removeFromParent() over:removeFromParent() under = nil over = nil");
    frame();
}

} // namespace gxtest
