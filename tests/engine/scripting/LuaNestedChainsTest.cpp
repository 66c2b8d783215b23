// Chains a script nests a hundred thousand deep outside the tree of children: actions wrapped in
// actions, nodes held as one another's stencil, grid target, sprite, sub item, layer or scene,
// user objects, rich text elements, list models, bones, and tables converted to engine values.
// Each chain stops at its cap with an error naming the cap, or is built whole and handled
// without recursion; then it is used the way the engine walks it (cloned, reversed, run,
// stepped, stopped, visited, entered and left) and destroyed. Tables nested, holding
// themselves or sharing tables are converted to engine values, written and read back. Without
// the caps and the unnested walks, each overflows the stack or never ends.
#include <string>

#include "LuaRunningSceneTest.h"
#include "base/RefTracker.h"
#include "base/SizeCaps.h"
#include "io/FileUtils.h"
#include "scripting/LuaUiManualBindings.h"
#include "support/TempFolder.h"

namespace gxtest {
namespace {

struct ChainCase {
    const char* name;
    // The first link, made before the chain grows from it.
    const char* first;
    // make(tail): a new link that holds the tail (from the bottom up: the last link made is the
    // chain's top), or one the tail holds (from the top down: the first link is the top).
    const char* make;
    bool fromTheTop;
    // The cap the chain stops at, or null for a chain built whole.
    const char* cap;
    // What walks the chain, with `top` and `tail` set; `actor` and `holder` are let go after.
    const char* use;
};

// Every action walk: a clone, a reverse (refused when it nests a level deeper), a reverse in
// time (a clone one level down), a run (start, then the frames' steps and updates), and isDone.
const char* const kUseAction = "copy = top:clone(); _, back = pcall(top.reverse, top)\n"
                               "pcall(gx.ReverseTime.create, gx.ReverseTime, top)\n"
                               "actor = gx.Node:create(); scene:addChild(actor); actor:runAction(top)\n"
                               "done = top:isDone()";

const ChainCase kChains[] = {
    {"Repeats", "gx.DelayTime:create(0.05)", "return gx.Repeat:create(tail, 2)", false,
     "SizeCaps::kActionDepth", kUseAction},
    {"RepeatsForever", "gx.DelayTime:create(0.05)", "return gx.RepeatForever:create(tail)", false,
     "SizeCaps::kActionDepth", kUseAction},
    {"Sequences", "gx.DelayTime:create(0.05)",
     "return gx.Sequence:create(tail, gx.CallFunc:create(function() end))", false, "SizeCaps::kActionDepth",
     kUseAction},
    {"SequenceOfAList", "gx.DelayTime:create(0.05)",
     "local list = {}\n"
     "for i = 1, N do list[i] = gx.DelayTime:create(0) end\n"
     "return gx.Sequence:create(list)",
     false, "SizeCaps::kActionDepth", kUseAction},
    {"Spawns", "gx.DelayTime:create(0.05)",
     "return gx.Spawn:create(tail, gx.DelayTime:create(0.01 * (#links % 9)))", false,
     "SizeCaps::kActionDepth", kUseAction},
    {"Eases", "gx.MoveBy:create(0.05, {x = 1, y = 0})",
     "local kinds = {function(a) return gx.EaseIn:create(a, 2) end, function(a) return "
     "gx.EaseSineOut:create(a) end,\n"
     "  function(a) return gx.EaseElasticInOut:create(a, 0.3) end, function(a) return "
     "gx.EaseBezierAction:create(a) end,\n"
     "  function(a) return gx.EaseBackIn:create(a) end}\n"
     "return kinds[#links % #kinds + 1](tail)",
     false, "SizeCaps::kActionDepth", kUseAction},
    {"FadesReversedByFades", "gx.FadeOut:create(0.05)",
     "local fade = gx.FadeIn:create(0.05); fade:setReverseAction(tail); return fade", false,
     "SizeCaps::kActionDepth", kUseAction},
    {"InnerActionsSetFromTheTop", "gx.Repeat:create(gx.DelayTime:create(0.05), 2)",
     "local inner = gx.Repeat:create(gx.DelayTime:create(0.05), 2); tail:setInnerAction(inner); return inner",
     true, "SizeCaps::kActionDepth", kUseAction},
    {"RunningSpeedsInnerActionsSetFromTheTop", "gx.RepeatForever:create(gx.DelayTime:create(0.05))",
     "if #links == 0 then\n"
     "  actor = gx.Node:create(); scene:addChild(actor); actor:runAction(gx.Speed:create(tail, 2))\n"
     "end\n"
     "local inner = gx.RepeatForever:create(gx.DelayTime:create(0.05)); tail:setInnerAction(inner); return "
     "inner",
     true, "SizeCaps::kActionDepth", "copy = top:clone(); back = top:reverse()"},

    // Nodes: the first link stands in the running scene, so that frames visit the chain.
    {"StencilsFromTheBottom", "gx.Node:create()", "return gx.ClippingNode:create(tail)", false,
     "SizeCaps::kTreeDepth", "pcall(scene.addChild, scene, top)"},
    {"StencilsFromTheTop", "holder(gx.ClippingNode:create())",
     "local clip = gx.ClippingNode:create(); tail:setStencil(clip); return clip", true,
     "SizeCaps::kTreeDepth", "top:setCameraMask(2, true)"},
    {"StencilsAndChildren", "holder(gx.ClippingNode:create())",
     "local clip = gx.ClippingNode:create(); local inner = gx.Node:create(); inner:addChild(clip)\n"
     "tail:setStencil(inner); return clip",
     true, "SizeCaps::kTreeDepth", "top:setCameraMask(2, true)"},
    {"GridTargets", "holder(gx.NodeGrid:create())",
     "local grid = gx.NodeGrid:create(); tail:setTarget(grid); return grid", true, "SizeCaps::kTreeDepth",
     ""},
    {"RenderTextureSprites", "holder(gx.RenderTexture:create(2, 2))",
     "local sprite = gx.Sprite:create(); local canvas = gx.RenderTexture:create(2, 2)\n"
     "sprite:addChild(canvas); tail:setSprite(sprite); return canvas",
     true, "SizeCaps::kTreeDepth", ""},
    {"SubItems",
     "holder(gx.Menu:create(gx.MenuItemToggle:create(gx.MenuItemFont:create('a')))):getChildren()[1]",
     "local item = gx.MenuItemToggle:create(gx.MenuItemFont:create('a')); tail:addSubItem(item); return item",
     true, "SizeCaps::kTreeDepth", "top:setEnabled(false); top:selected(); top:unselected(); top:activate()"},
    {"MultiplexedLayers", "holder(gx.LayerMultiplex:create(gx.Layer:create()))",
     "local layer = gx.LayerMultiplex:create(gx.Layer:create()); tail:addLayer(layer); return layer", true,
     "SizeCaps::kTreeDepth", "top:switchTo(0)"},
    {"ScenesOfTransitions", "gx.Scene:create()", "return gx.TransitionFade:create(10, tail)", false,
     "SizeCaps::kTreeDepth", "director:replaceScene(top)"},
    {"ListModels", "gxui.Layout:create()",
     "local list = gxui.ListView:create(); list:setItemModel(tail); return list", false,
     "SizeCaps::kTreeDepth", "pcall(top.pushBackDefaultItem, top)"},
    {"UserObjectsFromTheBottom", "gx.Node:create()",
     "local node = gx.Node:create(); node:setUserObject(tail); return node", false, "SizeCaps::kTreeDepth",
     "pcall(holder, top)"},
    {"UserObjectsFromTheTop", "holder(gx.Node:create())",
     "local node = gx.Node:create(); tail:setUserObject(node); return node", true, "SizeCaps::kTreeDepth",
     ""},
    {"RichTextElements", "gx.Node:create()",
     "local rich = gxui.RichText:create()\n"
     "rich:pushBackElement(gxui.RichElementCustomNode:create(1, {r = 255, g = 255, b = 255}, 255, tail))\n"
     "return rich",
     false, "SizeCaps::kTreeDepth", "pcall(holder, top)"},
    // Each new callback holds the chain so far as its target: every link's loop check walks the
    // chain, which the cap on holds beyond the trees bounds.
    {"CallbackTargetsFromTheEnd", "gx.CallFunc:create(function() end)",
     "local f = gx.CallFunc:create(function() end); f:setTargetCallback(tail); return f", false,
     "SizeCaps::kHoldDepth", kUseAction},
    // Nodes' user objects and callbacks' targets in turn: neither is a level of a tree or of
    // nested actions.
    {"UserObjectsAndCallbackTargets", "gx.Node:create()",
     "if #links % 2 == 0 then\n"
     "  local f = gx.CallFunc:create(function() end); f:setTargetCallback(tail); return f\n"
     "end\n"
     "local node = gx.Node:create(); node:setUserObject(tail); return node",
     false, "SizeCaps::kHoldDepth", ""},
    {"Bones", "gx.Bone3D:create('root')",
     "local bone = gx.Bone3D:create('b'); tail:addChildBone(bone); bone:setParent(tail); return bone", true,
     nullptr,
     "tail:getWorldMat(); top:markWorldDirty(); top:refreshWorldMatrices(); tail:getWorldMat()\n"
     "top:restoreRestPose(); top:refreshWorldMatrices()"},
    {"BoneParents", "gx.Bone3D:create('root')",
     "local bone = gx.Bone3D:create('b'); bone:setParent(tail); return bone", true, nullptr,
     "tail:getWorldMat()"},
};

class LuaNestedChainsTest : public LuaRunningSceneTest, public ::testing::WithParamInterface<ChainCase> {
protected:
    void SetUp() override {
        LuaRunningSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        gx::registerUiManualBindings(L);
        run("N = 100000\n"
            // holder(node): the node in the scene, held there; answers it.
            "function holder(node) scene:addChild(node); held = node; return node end\n"
            // Makes links until one is refused or N are made; answers the count and the error.
            "function grow(make)\n"
            "  links = {}\n"
            "  for i = 1, N do\n"
            "    local ok, link = pcall(make, tail)\n"
            "    if not ok then return #links, link end\n"
            "    tail = link; links[#links + 1] = link\n"
            "  end\n"
            "  return #links, 'none'\n"
            "end");
    }

    void step() {
        director->mainLoop(0.02f);
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    }
};

INSTANTIATE_TEST_SUITE_P(Kinds, LuaNestedChainsTest, ::testing::ValuesIn(kChains),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

TEST_P(LuaNestedChainsTest, IsRefusedAtItsCapOrHandledAndWalksAndGoes) {
    const ChainCase& c = GetParam();
    run(std::string("first = ") + c.first + "; tail = first\nfunction make(tail) " + c.make +
        " end\n"
        "made, refusal = grow(make); links = nil\n" +
        (c.fromTheTop ? "top = first" : "top = tail"));
    const std::string made = eval("return made");
    if (c.cap != nullptr) {
        EXPECT_NE(made, "100000");
        const std::string refusal = eval("return refusal");
        EXPECT_NE(refusal.find(std::string("(") + c.cap + ")"), std::string::npos) << refusal;
    } else {
        EXPECT_EQ(made, "100000") << eval("return refusal");
    }

    // Used at once, as a script uses what it made in the frame, then over a few frames.
    run(c.use);
    for (int i = 0; i < 3; ++i)
        step();

    // Let go: out of the scene and the action manager, the scene running again.
    run("if actor then actor:stopAllActions(); actor:removeFromParent() end\n"
        "if held then held:removeFromParent() end\n"
        "if director:getRunningScene() ~= scene then director:replaceScene(scene) end\n"
        "first, tail, top, copy, back, actor, held = nil; collectgarbage()");
    for (int i = 0; i < 3; ++i)
        step();
}

namespace {

struct TableCase {
    const char* name;
    // Builds the global `t`.
    const char* build;
    // The error the conversion raises, or null when `t` is converted, written and read back as
    // `back`, which `check` then answers true for.
    const char* refusal;
    const char* check;
};

const TableCase kTables[] = {
    {"NestedMaps", "t = {}; for i = 1, N do t = {inner = t, n = i} end", nullptr,
     "local d = 0; local v = back; while v.inner do v = v.inner; d = d + 1 end\n"
     "return d > 10 and d < 100 and back.n == N"},
    {"NestedLists", "t = {}; for i = 1, N do t = {t} end; t = {list = t}", nullptr,
     "local d = 0; local v = back.list; while type(v) == 'table' and v[1] do v = v[1]; d = d + 1 end\n"
     "return d > 10 and d < 100"},
    // A table met again on its way down adds nothing, however it is reached.
    {"HoldingItself", "t = {name = 'a', list = {1, 2}}; t.self = t; t.list[3] = t", nullptr,
     "return back.name == 'a' and back.self == nil and #back.list == 2"},
    {"HoldingItsHolder", "t = {inner = {}}; t.inner.outer = t; t.inner.n = 1", nullptr,
     "return back.inner.n == 1 and back.inner.outer == nil"},
    // Each level holds the one below twice: a hundred thousand tables that stand for 2^N values.
    {"SharingTables", "t = {}; for i = 1, N do t = {a = t, b = t} end", "(SizeCaps::kTableValues)", nullptr},
};

class LuaNestedTablesTest : public LuaRunningSceneTest, public ::testing::WithParamInterface<TableCase> {
protected:
    void SetUp() override {
        LuaRunningSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        _writablePath = gx::FileUtils::getInstance()->getWritablePath();
        gx::FileUtils::getInstance()->setWritablePath(_folder.slashed());
    }
    void TearDown() override {
        gx::FileUtils::getInstance()->setWritablePath(_writablePath);
        LuaRunningSceneTest::TearDown();
    }

    testsupport::TempFolder _folder{"gx-lua-nested-tables", testsupport::TempFolder::Where::Program};
    std::string _writablePath;
};

INSTANTIATE_TEST_SUITE_P(Kinds, LuaNestedTablesTest, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

TEST_P(LuaNestedTablesTest, IsConvertedWithinItsCapsOrRefused) {
    const TableCase& c = GetParam();
    const std::string path = _folder.slashed() + "nested-tables.plist";
    run("N = 100000; files = gx.FileUtils:getInstance(); path = '" + path + "'\n" + c.build);
    run("ok, err = pcall(files.compactValueMap, files, t)\n"
        "if ok then ok, err = pcall(files.writeValueMapToFile, files, t, path) end\n"
        "if ok then back = files:getValueMapFromFile(path) end");
    if (c.refusal != nullptr) {
        EXPECT_EQ(eval("return tostring(ok)"), "false");
        EXPECT_NE(eval("return tostring(err)").find(c.refusal), std::string::npos)
            << eval("return tostring(err)");
    } else {
        ASSERT_EQ(eval("return tostring(ok)"), "true") << eval("return tostring(err)");
        EXPECT_EQ(eval(std::string("return tostring((function() ") + c.check + " end)())"), "true");
    }
    run("t, back = nil; collectgarbage()");
}

} // namespace gxtest
