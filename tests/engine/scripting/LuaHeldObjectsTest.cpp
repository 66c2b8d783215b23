// Objects the 2D engine keeps a pointer to, freed or taken away by every route a script has,
// then used as the next frame or call does. Run under the sanitizer: a dangling read fails.
#include <string>
#include <vector>

#include "LuaRunningSceneTest.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "base/RefPtr.h"
#include "scripting/LuaBinding.h"

namespace gxtest {
namespace {

// The running scene's fixture, and one route driven between frames.
class LuaHeldObjectsTest : public LuaRunningSceneTest {
protected:
    // Runs the setup chunk, a frame, the route, two frames, then returns what the check
    // chunk answers.
    std::string drive(const std::string& setup, const std::string& route, const std::string& check) {
        run(setup);
        frame();
        run(route);
        frame();
        frame();
        return eval(check);
    }
};

struct Route {
    const char* name;
    const char* code;
};

} // namespace

// The default camera leaves by any single removal and answers nil after; removing every
// child keeps it. The projection change and the next frames use what is left.
TEST_F(LuaHeldObjectsTest, TheSceneDefaultCameraThroughEveryRoute) {
    const struct {
        Route route;
        const char* expected;
    } cases[] = {
        {{"removeChild", "scene:removeChild(cam)"}, "true"},
        {{"by tag", "cam:setTag(7); scene:removeChildByTag(7)"}, "true"},
        {{"by name", "cam:setName('cam'); scene:removeChildByName('cam')"}, "true"},
        {{"tag changed first", "cam:setTag(3); cam:setTag(9); scene:removeChildByTag(9)"}, "true"},
        {{"removeFromParent", "cam:removeFromParent()"}, "true"},
        {{"removeAllChildren", "scene:removeAllChildren()"}, "false"},
        {{"removeAllChildrenWithCleanup", "scene:removeAllChildrenWithCleanup(true)"}, "false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route.name);
        director->replaceScene(gx::Scene::create());
        frame();
        EXPECT_EQ(drive("scene = director:getRunningScene(); cam = scene:getDefaultCamera()\n"
                        "scene:addChild(gx.Node:create())",
                        std::string(c.route.code) + "; cam = nil; collectgarbage()",
                        "director:setProjection(director:getProjection())\n"
                        "return scene:getDefaultCamera() == nil"),
                  c.expected);
    }
}

// The label of a label item and the three images of a sprite item: every route that takes
// the child away leaves the getter nil, and the item's own calls go on.
TEST_F(LuaHeldObjectsTest, MenuItemChildrenThroughEveryRoute) {
    const Route routes[] = {
        {"removeChild", "item:removeChild(child)"},
        {"by tag", "child:setTag(5); item:removeChildByTag(5)"},
        {"by name", "child:setName('c'); item:removeChildByName('c')"},
        {"removeAllChildren", "item:removeAllChildren()"},
        {"removeAllChildrenWithCleanup", "item:removeAllChildrenWithCleanup(true)"},
        {"removeFromParent", "child:removeFromParent()"},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        EXPECT_EQ(drive("item = gx.MenuItemLabel:create(gx.Label:createWithSystemFont('a', 'Arial', 12))\n"
                        "child = item:getLabel(); scene:addChild(item)",
                        std::string(route.code) + "; child = nil; collectgarbage()",
                        "item:setString('b'); return item:getLabel() == nil, item:getString() == ''"),
                  "true true");
        EXPECT_EQ(drive("item = gx.MenuItemSprite:create(gx.Sprite:create(), gx.Sprite:create(), "
                        "gx.Sprite:create()); child = item:getSelectedImage(); scene:addChild(item)",
                        std::string(route.code) + "; child = nil; collectgarbage()",
                        "item:selected(); item:unselected(); item:setEnabled(false)\n"
                        "return item:getSelectedImage() == nil"),
                  "true");
        run("item:removeFromParent()");
        // The shown item of a toggle whose list was replaced is held by the tree alone.
        EXPECT_EQ(drive("item = gx.MenuItemToggle:create(gx.MenuItemSprite:create(gx.Sprite:create(), "
                        "gx.Sprite:create())); child = item:getChildren()[1]\n"
                        "item:setSubItems({gx.MenuItemSprite:create(gx.Sprite:create(), gx.Sprite:create()), "
                        "gx.MenuItemSprite:create(gx.Sprite:create(), gx.Sprite:create())})\n"
                        "scene:addChild(item)",
                        std::string(route.code) + "; child = nil; collectgarbage()",
                        "item:setSelectedIndex(1); return item:getSelectedItem():getParent() == item, "
                        "item:getChildrenCount()"),
                  "true 1");
        run("item:removeFromParent()");
    }
}

// A label already in another tree is refused, so the item never points at a foreign child.
TEST_F(LuaHeldObjectsTest, AMenuItemRefusesAChildOfAnotherParent) {
    EXPECT_EQ(eval("other = gx.Node:create(); label = gx.Label:createWithSystemFont('a', 'Arial', 12)\n"
                   "other:addChild(label); item = gx.MenuItemLabel:create(gx.Node:create())\n"
                   "item:setLabel(label); return item:getLabel() == label, label:getParent() == other"),
              "false true");
    EXPECT_TRUE(logged("MenuItemLabel::setLabel: the label already has a parent"));
}

// The item under a finger goes (every route) before the finger lifts: the menu forgets it,
// and nothing is activated.
TEST_F(LuaHeldObjectsTest, AMenuItemRemovedWhileTouchedIsForgotten) {
    const Route routes[] = {
        {"removeChild", "menu:removeChild(item)"},
        {"removeAllChildren", "menu:removeAllChildren()"},
        {"removeAllChildrenWithCleanup", "menu:removeAllChildrenWithCleanup(true)"},
        {"removeFromParent", "item:removeFromParent()"},
        {"by tag", "item:setTag(4); menu:removeChildByTag(4)"},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        run("calls = 0\n"
            "item = gx.MenuItemSprite:create(gx.Sprite:create(), gx.Sprite:create())\n"
            "item:setContentSize({width = 100, height = 100})\n"
            "item:registerScriptTapHandler(function() calls = calls + 1 end)\n"
            "menu = gx.Menu:create(); menu:addChild(item); menu:setPosition(0, 0)\n"
            "item:setPosition(100, 100); scene:addChild(menu)");
        frame();
        touch(gx::EventTouch::EventCode::BEGAN, 120, 120);
        run(std::string(route.code) + "; item = nil; collectgarbage()");
        frame();
        touch(gx::EventTouch::EventCode::MOVED, 130, 130);
        touch(gx::EventTouch::EventCode::ENDED, 130, 130);
        EXPECT_EQ(eval("return calls, menu:getSelectedItem() == nil"), "0 true");
        run("menu:removeFromParent()");
        frame();
    }
}

// A batch node given a new atlas (initWithTexture again) takes its sprites along, in order;
// the next frames draw them from it.
TEST_F(LuaHeldObjectsTest, ABatchNodeReinitialisedKeepsItsSprites) {
    EXPECT_EQ(drive("texture = gx.Sprite:create():getTexture()\n"
                    "batch = gx.SpriteBatchNode:createWithTexture(texture)\n"
                    "for i = 1, 3 do local s = gx.Sprite:createWithTexture(texture)\n"
                    "  s:addChild(gx.Sprite:createWithTexture(texture)); batch:addChild(s) end\n"
                    "scene:addChild(batch)",
                    "batch:initWithTexture(texture, 2); collectgarbage()\n"
                    "batch:getChildren()[1]:setPosition(5, 5); batch:getChildren()[2]:setOpacity(9)",
                    "return #batch:getDescendants(), batch:getDescendants()[6]:getAtlasIndex()"),
              "6 5");
}

// The batch node's wiring calls keep only sprites of its own tree: a loose sprite appended
// and then freed is never reached by the next sort or draw.
TEST_F(LuaHeldObjectsTest, BatchInternalsTakeOnlySpritesOfTheirTree) {
    EXPECT_EQ(
        drive("texture = gx.Sprite:create():getTexture()\n"
              "batch = gx.SpriteBatchNode:createWithTexture(texture)\n"
              "batch:addChild(gx.Sprite:createWithTexture(texture)); scene:addChild(batch)\n"
              "owned = gx.Node:create(); held = gx.Sprite:createWithTexture(texture); owned:addChild(held)\n"
              "scene:addChild(owned)",
              "batch:appendChild(gx.Sprite:createWithTexture(texture))\n"
              "batch:addSpriteWithoutQuad(held, 0, 0)\n"
              "batch:insertQuadFromSprite(gx.Sprite:createWithTexture(texture), 1000000)\n"
              "batch:reorderChild(batch:getChildren()[1], 3); collectgarbage()",
              "return #batch:getDescendants(), held:getParent() == owned"),
        "1 true");
    EXPECT_TRUE(
        logged("SpriteBatchNode::appendChild: the sprite is not a new sprite of this batch node's tree"));
}

// A sprite told of a batch node (the batch node's own wiring, which scripts may not call) that
// then goes answers nil and adds children as a plain sprite.
TEST_F(LuaHeldObjectsTest, ASpriteOutlivesTheBatchNodeItWasGiven) {
    run("texture = gx.Sprite:create():getTexture(); sprite = gx.Sprite:createWithTexture(texture)\n"
        "batch = gx.SpriteBatchNode:createWithTexture(texture)");
    lua_getglobal(L, "sprite");
    auto* sprite = static_cast<gx::Sprite*>(gx::LuaBinding::toObject(L, -1));
    lua_getglobal(L, "batch");
    auto* batch = static_cast<gx::SpriteBatchNode*>(gx::LuaBinding::toObject(L, -1));
    lua_pop(L, 2);
    ASSERT_TRUE(sprite != nullptr && batch != nullptr);
    sprite->setBatchNode(batch);
    EXPECT_EQ(drive("batch = nil; scene:addChild(sprite)", "collectgarbage()",
                    "sprite:addChild(gx.Sprite:createWithTexture(texture)); sprite:removeAllChildren()\n"
                    "return sprite:getBatchNode() == nil"),
              "true");
}

// A grid effect kept by a script after its node is freed reads no grid; a particle system kept
// after its batch node goes draws alone.
TEST_F(LuaHeldObjectsTest, EffectsAndSystemsOutliveTheNodesTheyWereRunOn) {
    EXPECT_EQ(
        drive("grid = gx.NodeGrid:create(); grid:addChild(gx.Sprite:create()); scene:addChild(grid)\n"
              "waves = gx.Waves3D:create(5, {width = 4, height = 4}, 2, 30); waves:retain()\n"
              "grid:runAction(waves)",
              "grid:removeFromParent(); grid = nil; collectgarbage()",
              "waves:setVertex({x = 1, y = 1}, {x = 1, y = 2, z = 3})\n"
              "local v = waves:getVertex({x = 1, y = 1}); local o = waves:getOriginalVertex({x = 1, y = 1})\n"
              "return v.x + v.y + v.z + o.x + o.y + o.z, waves:getGridRect().width"),
        "0 0");
    run("waves:release()");

    EXPECT_EQ(drive("texture = gx.Sprite:create():getTexture()\n"
                    "batch = gx.ParticleBatchNode:createWithTexture(texture, 8)\n"
                    "system = gx.ParticleSystemQuad:createWithTotalParticles(4); system:retain()\n"
                    "system:setTexture(texture); batch:addChild(system); scene:addChild(batch)",
                    "batch:removeFromParent(); batch = nil; collectgarbage()",
                    "scene:addChild(system); system:release(); system:setTotalParticles(6)\n"
                    "return system:getBatchNode() == nil"),
              "true");
    frame();
    run("system:removeFromParent()");
}

// The cached program state's bound node and a material's target answer nil once the node goes.
TEST_F(LuaHeldObjectsTest, AProgramStateForgetsItsBoundNode) {
    EXPECT_EQ(drive("state = gx.GLProgramState:getOrCreateWithGLProgramName('ShaderPositionTextureColor')\n"
                    "node = gx.Sprite:create(); node:setGLProgramState(state); scene:addChild(node)",
                    "node:removeFromParent(); node = nil; collectgarbage()",
                    "return state:getNodeBinding() == nil"),
              "true");
}

// A stencil that holds the clipping node (itself, its parent, a clipping node whose stencil
// is this one) is a script error; the running clip enters and draws as before.
TEST_F(LuaHeldObjectsTest, AClippingNodeRefusesAStencilCycle) {
    const Route routes[] = {
        {"itself", "clip:setStencil(clip)"},
        {"its parent", "clip:setStencil(holder)"},
        {"through a stencil", "other = gx.ClippingNode:create(clip); clip:setStencil(other)"},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        EXPECT_EQ(drive("holder = gx.Node:create(); holder:retain(); clip = "
                        "gx.ClippingNode:create(gx.Sprite:create())\n"
                        "clip:addChild(gx.Sprite:create()); holder:addChild(clip); scene:addChild(holder)",
                        std::string("refused = select(2, pcall(function() ") + route.code +
                            " end)):gsub('^.-:%d+: ', '')",
                        "holder:removeFromParent(); scene:addChild(holder)\n"
                        "return clip:getStencil() ~= clip and clip:getStencil() ~= holder"),
                  "true");
        EXPECT_EQ(eval("return refused"),
                  "gx.ClippingNode:setStencil: argument 1 ('stencil') is the clipping "
                  "node or holds it; it would be drawn without end");
        run("holder:removeFromParent(); holder:release()");
    }
}

// Targets and parents are the engine's own wiring: scripts get an error naming the call, and
// an action's getters answer nil once the node the manager let go of is freed.
TEST_F(LuaHeldObjectsTest, BoundWiringCallsAreRefusedAndTargetsAnswerNilWhenGone) {
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"gx.MoveBy:create(1, {x = 1, y = 0}):setTarget(gx.Node:create())",
         "gx.Action:setTarget is the action manager's own wiring; run the action with "
         "node:runAction(action)"},
        {"gx.MoveBy:create(1, {x = 1, y = 0}):startWithTarget(gx.Node:create())",
         "gx.Action:startWithTarget is the action manager's own wiring; run the action with "
         "node:runAction(action)"},
        {"gx.MoveBy:create(1, {x = 1, y = 0}):setOriginalTarget(gx.Node:create())",
         "gx.Action:setOriginalTarget is the action manager's own wiring; run the action with "
         "node:runAction(action)"},
        {"gx.Component:create():setOwner(gx.Node:create())",
         "gx.Component:setOwner is the node's own wiring; use node:addComponent(component) or "
         "node:removeComponent(component)"},
        {"gx.Node:create():setParent(gx.Node:create())",
         "gx.Node:setParent is the scene graph's own wiring; use parent:addChild(node) or "
         "node:removeFromParent()"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(c.code), std::string("error: ") + c.error);

    EXPECT_EQ(drive("node = gx.Node:create(); scene:addChild(node)\n"
                    "move = gx.MoveBy:create(5, {x = 1, y = 0}); move:retain(); node:runAction(move)",
                    "node:stopAction(move); node:removeFromParent(); node = nil; collectgarbage()",
                    "return move:getTarget() == nil, move:getOriginalTarget() == nil"),
              "true true");
    run("move:release()");
}

} // namespace gxtest
