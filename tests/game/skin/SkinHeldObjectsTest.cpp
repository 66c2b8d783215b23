// What the skinned nodes keep of objects a script can free (attach nodes, sub-models, pick
// volumes, parts, a widget's content node) and what their callbacks into the script may do:
// every route a script has, then the holder used as the next frame or call uses it.
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "SkinSceneTest.h"
#include "base/ScriptEngineHolder.h"
#include "base/TrackedRef.h"
#include "game/skin/KelSkinManualBindings.h"
#include "game/skin/SkinNode.h"
#include "game/skin/SkinRenderConfig.h"
#include "scheduler/Scheduler.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaEngine.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/generated/GxuiBindings.h"
#include "scripting/generated/SkinBindings.h"
#include "support/LuaChunk.h"

namespace {

class SkinHeldObjectsTest : public SkinSceneTest {
protected:
    void SetUp() override {
        SkinSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        engine = gx::LuaEngine::getInstance();
        gx::ScriptEngineHolder::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        gx::register_all_gxui(L);
        gx::register_all_skin(L);
        registerKelSkinManualBindings(L);
        gx::object_to_luaval(L, "gx.Scene", scene);
        lua_setglobal(L, "scene");
        frame();
    }
    void TearDown() override {
        if (scene != nullptr)
            scene->removeAllChildren();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
        delete gx::LuaEngine::getInstance();
        SkinSceneTest::TearDown();
    }

    // The error the chunk raises, empty when none.
    std::string run(const std::string& code) { return testsupport::luaChunkError(L, code); }
    // What the chunk returns, as text; the error when it raises.
    std::string eval(const std::string& code) {
        const std::string error =
            run("local function joined(...)\n"
                "  local t = {}\n"
                "  for i = 1, select('#', ...) do t[i] = tostring((select(i, ...))) end\n"
                "  return table.concat(t, ' ')\n"
                "end\n"
                "result = joined((function() " +
                code + " end)())");
        if (!error.empty())
            return error;
        lua_getglobal(L, "result");
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }
    // One frame: the node's timers, the autorelease pool, the scene drawn with shadows.
    void frame() { director->mainLoop(1.0f / 30.0f); }

    SkinNode* figureOf(const char* name) {
        lua_getglobal(L, name);
        auto* figure = static_cast<SkinNode*>(gx::LuaBinding::toObject(L, -1));
        lua_pop(L, 1);
        return figure;
    }

    gx::LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
};

// A figure in the scene, casting a shadow, with the frame that took its creation's
// reference gone: the scene holds it alone.
const char* const kFigure = "figure = kel.SkinNode:create(); figure:setSource('figure');"
                            "figure:setCastShadow(true); scene:addChild(figure)";

} // namespace

TEST_F(SkinHeldObjectsTest, AnAttachNodeTakenAwayByAnyRouteIsMadeAgain) {
    const struct {
        const char* route;
        const char* code;
    } routes[] = {
        {"removeFromParent", "figure:getAttachNode('hand_r'):removeFromParent()"},
        {"removeChild", "figure:removeChild(figure:getAttachNode('hand_r'))"},
        {"by tag", "figure:getAttachNode('hand_r'):setTag(7); figure:removeChildByTag(7)"},
        {"by name", "figure:getAttachNode('hand_r'):setName('held'); figure:removeChildByName('held')"},
        {"a tag changed first",
         "local a = figure:getAttachNode('hand_r'); a:setTag(3); a:setTag(4); figure:removeChildByTag(4)"},
        {"removeAllChildren", "figure:removeAllChildren()"},
        {"removeAllChildrenWithCleanup", "figure:removeAllChildrenWithCleanup(true)"},
        {"re-init", "figure:setSource('rock'); figure:setSource('figure')"},
    };
    for (const auto& r : routes) {
        ASSERT_EQ(run(kFigure), "");
        frame();
        ASSERT_EQ(run(r.code), "") << r.route;
        frame();
        EXPECT_EQ(eval("local a = figure:getAttachNode('hand_r')\n"
                       "return a ~= nil and a:getParent() == figure and a == figure:getAttachNode('hand_r')"),
                  "true")
            << r.route;
        frame();
        ASSERT_EQ(run("figure:removeFromParent(); figure = nil"), "");
        frame();
    }
}

// The sword is a sub-model; once taken away it is neither drawn, textured nor removed again
// by the figure.
TEST_F(SkinHeldObjectsTest, ASubModelTakenAwayByAnyRouteIsLeftAlone) {
    const struct {
        const char* route;
        const char* code;
    } routes[] = {
        {"removeFromParent", "figure:getChildByName('sword'):removeFromParent()"},
        {"removeChild", "figure:removeChild(figure:getChildByName('sword'))"},
        {"by name", "figure:removeChildByName('sword')"},
        {"a tag changed first",
         "local s = figure:getChildByName('sword'); s:setTag(3); s:setTag(4); figure:removeChildByTag(4)"},
        {"removeAllChildren", "figure:removeAllChildren()"},
        {"removeAllChildrenWithCleanup", "figure:removeAllChildrenWithCleanup(true)"},
        {"hung elsewhere", "local s = figure:getChildByName('sword'); s:retain(); s:removeFromParent();"
                           "scene:addChild(s); s:release(); sword = s"},
    };
    for (const auto& r : routes) {
        ASSERT_EQ(run(kFigure), "");
        frame();
        ASSERT_EQ(run(r.code), "") << r.route;
        frame();
        ASSERT_EQ(run("figure:setMaterial('figure_specular.png'); figure:setWhiteRate(0.5)"), "") << r.route;
        frame();
        ASSERT_EQ(run("figure:setSource('rock')"), "") << r.route;
        frame();
        EXPECT_EQ(eval("return sword == nil or sword:getParent() == scene"), "true") << r.route;
        ASSERT_EQ(run("figure:removeFromParent(); figure = nil; if sword then sword:removeFromParent() end;"
                      "sword = nil"),
                  "");
        frame();
    }
}

// A sub-model is a model sprite, a class scripts have no type for: found among the figure's
// children (a gx.Node) it casts to the bound classes it is, and to no other.
TEST_F(SkinHeldObjectsTest, ASubModelCastsToTheBoundClassesItIs) {
    ASSERT_EQ(run(kFigure + std::string("; sword = figure:getChildByName('sword')")), "");
    EXPECT_NE(
        run("tolua.cast(sword, 'gx.PickableModelSprite')")
            .find("tolua.cast: a gx.Node is no gx.PickableModelSprite; a value casts only to a class it is"),
        std::string::npos);
    EXPECT_EQ(
        eval("return tolua.type(tolua.cast(sword, 'gx.Sprite3D')), tolua.type(tolua.cast(sword, 'gx.Node'))"),
        "gx.Sprite3D gx.Sprite3D");
    ASSERT_EQ(run("figure:removeFromParent(); figure, sword = nil, nil"), "");
}

// Loading a plain model into a pickable figure drops the pick volumes of the old bones.
TEST_F(SkinHeldObjectsTest, APlainModelLoadedIntoAFigureDropsItsPickVolumes) {
    for (const char* model : {"skin_08.c3b", "missing.c3b"}) {
        ASSERT_EQ(run(kFigure), "");
        frame();
        ASSERT_EQ(run(std::string("figure:loadModel('") + model + "')"), "") << model;
        frame();
        frame();
        EXPECT_EQ(eval("return figure:hitTest({x = 480, y = 320})"), "false") << model;
        ASSERT_EQ(run("figure:removeFromParent(); figure = nil"), "");
        frame();
    }
}

// A part that is the node itself or one of its parents would hold the node forever.
TEST_F(SkinHeldObjectsTest, APartThatWouldHoldTheNodeIsRefused) {
    ASSERT_EQ(run("holder = gx.Node:create(); scene:addChild(holder);"
                  "figure = kel.SkinNode:create(); figure:setSource('figure'); holder:addChild(figure)"),
              "");
    frame();
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"figure:attachPart(figure, 'hand_r')",
         "gx.SkinNode:attachPart: argument 1 ('part') is the node itself or one of its parents; a node "
         "cannot hold itself"},
        {"figure:attachPart(holder, 'hand_r')",
         "gx.SkinNode:attachPart: argument 1 ('part') is the node itself or one of its parents; a node "
         "cannot hold itself"},
        {"figure:attachPart(nil, 'hand_r')",
         "gx.SkinNode:attachPart: argument 1 ('part') is nil or a freed object; a gx.Node is needed"},
    };
    for (const auto& c : cases) {
        const std::string error = run(c.code);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.code << " raised: " << error;
    }
    gx::TrackedRef<SkinNode> figure(figureOf("figure"));
    ASSERT_EQ(run("figure:attachPart(gx.Sprite:create(), 'hand_r'); holder:removeFromParent()"), "");
    frame();
    EXPECT_EQ(figure.get(), nullptr) << "the figure, held by nothing, went";
}

// Two figures, or three, attached to each other in a ring would hold each other forever,
// their models loaded or not: the part that would close the ring is refused.
TEST_F(SkinHeldObjectsTest, FiguresAttachedInARingAreRefused) {
    for (const char* source : {"", "figure"}) {
        SCOPED_TRACE(source);
        ASSERT_EQ(
            run(std::string("local source = '") + source +
                "'\n"
                "a = kel.SkinNode:create(); b = kel.SkinNode:create(); c = kel.SkinNode:create()\n"
                "if source ~= '' then a:setSource(source); b:setSource(source); c:setSource(source) end\n"
                "a:attachPart(b, 'hand_r')"),
            "");
        gx::TrackedRef<SkinNode> a(figureOf("a")), b(figureOf("b")), c(figureOf("c"));
        const std::string error = run("b:attachPart(a, 'hand_r')");
        EXPECT_NE(error.find(
                      "gx.SkinNode:attachPart: argument 1 ('part') is the node itself or one of its parents"),
                  std::string::npos)
            << error;
        ASSERT_EQ(run("b:attachPart(c, 'hand_r')"), "");
        EXPECT_NE(run("c:attachPart(a, 'hand_r')"), "");
        ASSERT_EQ(run("a = nil; b = nil; c = nil; collectgarbage()"), "");
        frame();
        frame();
        EXPECT_EQ(a.get(), nullptr);
        EXPECT_EQ(b.get(), nullptr);
        EXPECT_EQ(c.get(), nullptr);
    }
}

TEST_F(SkinHeldObjectsTest, AWidgetWhoseContentNodeWentTurnsNothing) {
    const struct {
        const char* route;
        const char* code;
    } routes[] = {
        {"removeFromParent", "view:getRotNode():removeFromParent()"},
        {"removeChild", "view:removeChild(view:getRotNode())"},
        {"removeAllChildren", "view:removeAllChildren()"},
        {"removeAllChildrenWithCleanup", "view:removeAllChildrenWithCleanup(true)"},
    };
    for (const auto& r : routes) {
        ASSERT_EQ(run("view = kel.ModelViewWidget:create(); scene:addChild(view)"), "");
        frame();
        ASSERT_EQ(run(r.code), "") << r.route;
        frame();
        EXPECT_EQ(
            eval("view:reset(); view:setContentSize({width = 100, height = 80}); return view:getRotNode()"),
            "nil")
            << r.route;
        ASSERT_EQ(run("view:removeFromParent(); view = nil"), "");
        frame();
    }
}

// The event callback removes, reloads or replaces its node from inside setSource.
TEST_F(SkinHeldObjectsTest, AnEventCallbackMayRemoveOrReloadItsNode) {
    const struct {
        const char* what;
        const char* inside;
    } cases[] = {
        {"removes the node", "figure:removeFromParent()"},
        {"removes it and its listener", "figure:removeEventListener(); figure:removeFromParent()"},
        {"replaces the listener", "figure:setEventListener(function() calls = calls + 1 end)"},
        {"loads another source", "figure:setEventListener(nil); figure:setSource('rock')"},
        {"removes every child", "figure:removeAllChildren()"},
    };
    for (const auto& c : cases) {
        for (const char* second : {"'rock'", "'figure'"}) {
            ASSERT_EQ(run(kFigure), "");
            frame();
            ASSERT_EQ(run(std::string("calls = 0; figure:setEventListener(function(name, path)\n"
                                      "    calls = calls + 1\n") +
                          c.inside + "\nend)"),
                      "");
            frame();
            ASSERT_EQ(run(std::string("figure:setSource(") + second + ")"), "") << c.what << " " << second;
            frame();
            EXPECT_EQ(eval("return calls"), "1") << c.what << " " << second;
            ASSERT_EQ(run("scene:removeAllChildren(); figure = nil"), "");
            frame();
        }
    }
}

// Arguments the skin group's calls cannot take: an error naming the call and the argument,
// or nil where the header says so.
TEST_F(SkinHeldObjectsTest, BadArgumentsNameTheCallAndTheArgument) {
    ASSERT_EQ(run("view = kel.ModelViewWidget:create(); scene:addChild(view)"), "");
    const struct {
        const char* code;
        const char* answer;
    } cases[] = {
        {"kel.ModelTouchDispatcher:getInstance():setTouchEnabled(nil, true)",
         "gx.ModelTouchDispatcher:setTouchEnabled: argument 1 ('sprite') is nil or a freed object; a "
         "gx.PickableModelSprite is needed"},
        {"view:handleTouchBegan(nil, nil)",
         "gx.ModelViewWidget:handleTouchBegan: argument 1 ('touch') is nil or a freed object; a gx.Touch is "
         "needed"},
        {"view:handleTouchMoved(nil, nil)",
         "gx.ModelViewWidget:handleTouchMoved: argument 1 ('touch') is nil or a freed object; a gx.Touch is "
         "needed"},
        {"kel.SkinNode:create():attachPart(gx.Node:create(), {})",
         "invalid arguments in function 'lua_kel_skin_SkinNode_attachPart'"},
        {"kel.TrailRibbon:create(1e9)",
         "gx.TrailRibbon:create: argument 1 ('segments') is 1000000000, past the "
         "cap of 4096"},
        {"return kel.TrailRibbon:create(-1) ~= nil", "true"},
        {"return kel.SkinNode:create():getAttachNode('hand_r')", "nil"},
    };
    for (const auto& c : cases) {
        const std::string answer = eval(c.code);
        EXPECT_NE(answer.find(c.answer), std::string::npos) << c.code << " gave: " << answer;
    }
    frame();
}

// An animation rate of 1e10 a second, or a time scale of 1e30 over the usual rate, left the
// figure's animation timer with steps due without end in one frame: a frame runs a bounded
// number of them.
TEST_F(SkinHeldObjectsTest, AnAnimationTimerEndsEveryFrame) {
    const int rate = SkinRenderConfig::getAnimationFrameRate();
    const char* const cases[] = {
        "kel.SkinRenderConfig:setAnimationFrameRate(1e10)",
        "gx.Director:getInstance():getScheduler():setTimeScale(1e30)",
    };
    for (const char* setup : cases) {
        SCOPED_TRACE(setup);
        ASSERT_EQ(run(setup), "");
        ASSERT_EQ(run("figure = kel.SkinNode:create(); scene:addChild(figure)"), "");
        frame();
        frame();
        ASSERT_EQ(run("scene:removeAllChildren(); figure = nil"), "");
        SkinRenderConfig::setAnimationFrameRate(rate);
        director->getScheduler()->setTimeScale(1.0f);
    }
}

// The figure's enter handler takes it (or every child of its parent) away in the walk that
// enters it (the scene entering again through the stack), and drops it: the figure's enter goes
// on to its end without reading it freed. The tree alone holds the figure when it runs.
TEST_F(SkinHeldObjectsTest, AnEnterHandlerTakesTheFigureAway) {
    const char* const actions[] = {"figure:removeFromParent()", "holder:removeAllChildren()"};
    ASSERT_EQ(run("director = gx.Director:getInstance()"), "");
    for (const char* action : actions) {
        SCOPED_TRACE(action);
        ASSERT_EQ(run("calls = 0 holder = gx.Node:create() scene:addChild(holder)\n"
                      "figure = kel.SkinNode:create() figure:setSource('figure') holder:addChild(figure)\n"
                      "holder:addChild(gx.Node:create())"),
                  "");
        frame();
        ASSERT_EQ(
            run(std::string(
                    "figure:registerScriptHandler(function(e) if e == 'enter' then calls = calls + 1\n") +
                action + " figure = nil collectgarbage() end end)\ndirector:pushScene(gx.Scene:create())"),
            "");
        frame();
        ASSERT_EQ(run("director:popScene()"), "");
        frame();
        frame();
        EXPECT_EQ(eval("return calls, figure == nil"), "1 true");
        ASSERT_EQ(run("holder:removeFromParent() holder = nil collectgarbage()"), "");
        frame();
    }
}
