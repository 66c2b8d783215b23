// Holds that would close a loop, of one, two and three objects over the different kinds of
// hold (children, protected children, stencil, grid target, user object, multiplexed layers,
// pages, list items and model, sub items, rich text elements, radio buttons, sprites of a
// progress timer and a render texture, inner and reverse actions, a call's target): the call
// that would close it is refused with a script error naming it (an add or an initialiser as a
// setter is), the holder is walked as the next frames and calls walk it,
// and once the script lets go every object is freed. A tree with every kind of hold and no
// loop is built as asked.
#include <string>
#include <vector>

#include "LuaHostedSceneTest.h"
#include "base/TrackedRef.h"

namespace gxtest {
namespace {

// The objects a case watches, freed or not at its end.
std::vector<gx::TrackedRef<gx::Ref>>& watched() {
    // One list serves the whole test binary and is built on first use, so it outlives each test;
    // the fixture has to empty it between cases or one case's objects would be counted in the
    // next. Reading zero at the end depends on an entry not keeping its object alive and answering
    // null once that object is freed.
    static std::vector<gx::TrackedRef<gx::Ref>> objects;
    return objects;
}

// watch(object, ...): each engine object is watched; answers the first.
int watch(lua_State* L) {
    // Arguments are taken one by one, so a call can watch several objects at once. An argument
    // that does not convert to an engine object, or converts to null, adds no entry.
    for (int i = 1; i <= lua_gettop(L); ++i) {
        gx::Ref* object = nullptr;
        tolua_Error error{};
        // The list keeps duplicates: an object passed to watch twice has two entries and counts
        // twice while it lives. That does no harm to a check for zero.
        if (gx::luaval_to_object(L, i, "gx.Ref", &object, &error) && object != nullptr)
            watched().emplace_back(object);
    }
    // Cutting the stack to one value leaves the first argument as the result, which lets a case
    // wrap a create call in place: a = watch(gx.Node:create()) both watches the node and assigns
    // it. Called with no arguments, settop pads the stack and the answer is nil.
    lua_settop(L, 1);
    return 1;
}

// Counts the entries whose object still exists. Call it after letGo() or an equal clean-up, since
// an object that a global, the scene or the release pool still holds counts as alive without any
// loop.
std::size_t aliveCount() {
    std::size_t alive = 0;
    for (gx::TrackedRef<gx::Ref>& object : watched())
        alive += object.get() != nullptr ? 1 : 0;
    return alive;
}

// What a call that only asked the engine for a hold (an add, an initialiser) raises when the
// engine refuses it.
std::string loopRefusal(const char* call) {
    // The text has to match the engine's message to the letter, because the tests compare whole
    // strings. The call's name goes in front, so loopRefusal("gx.Node:addChild") begins with
    // "gx.Node:addChild: refused a hold". Setters that check their argument themselves have their
    // own wording, written out in the table rows.
    return std::string(call) + ": refused a hold that would close a loop (an object given is the receiver, "
                               "or holds it through its "
                               "children or what it keeps); it would never be freed";
}

// One row of the table, made of pieces of Lua that the test runs as separate chunks. Because a
// local ends with its chunk, whatever a later piece needs must be a global, and that global must
// be in the list letGo() clears. The pieces are not interchangeable: close is pasted into a
// function body, so it may be a statement such as "ok = r:initWithAction(r)", while refused is
// pasted between the brackets of a record call and must be an expression.
struct LoopCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold
    // letters, digits or underscores alone, as the test framework requires.
    const char* name;
    // Builds and watches the objects; `root`, when set, is put in the scene. A node refused
    // for closing a loop through the add checks has no parent, or the add would refuse it for
    // having one first.
    const char* make;
    // The call that would close the loop.
    const char* close;
    // The script error it raises.
    std::string refusal;
    // An expression true once the call was refused.
    const char* refused;
    // Calls that walk the holder after the refusal: a clone, a switch, a run.
    const char* use;
};

// To read a row, follow the holds. In UserObjectRing, a keeps b and b keeps c, so c keeping a
// would close a, b, c, a. In ActionRing, e holds r and r holds s, so s taking e closes the ring.
// Where refused is "ok == nil", the call raised before its result could be assigned; where it is
// just "true", the error text alone is the check. A row that sets no root keeps its objects out of
// the scene, and its use string calls them directly.
const LoopCase kLoops[] = {
    // One object holding itself.
    {"MultiplexHoldsItself", "m = watch(gx.LayerMultiplex:create(gx.Layer:create())) root = m",
     "m:addLayer(m)",
     "gx.LayerMultiplex:addLayer: argument 1 ('layer') is the multiplex or holds it; it would "
     "never be freed",
     "true", "m:switchTo(0)"},
    {"PageViewHoldsItself", "p = watch(gxui.PageView:create()) p:addPage(gxui.Layout:create())",
     "p:addPage(p)", loopRefusal("gxui.PageView:addPage"), "#p:getPages() == 1 and p:getParent() == nil",
     "local copy = p:clone() assert(#copy:getPages() == 1)"},
    {"ListViewHoldsItself", "l = watch(gxui.ListView:create()) l:pushBackCustomItem(gxui.Layout:create())",
     "l:insertCustomItem(l, 0)", loopRefusal("gxui.ListView:insertCustomItem"),
     "#l:getItems() == 1 and l:getParent() == nil", "local copy = l:clone() assert(#copy:getItems() == 1)"},
    {"ListViewModelIsItself", "l = watch(gxui.ListView:create()) root = l", "l:setItemModel(l)",
     "gxui.ListView:setItemModel: argument 1 ('model') is the list or holds it; it would never be freed",
     "true", "l:pushBackDefaultItem()"},
    {"ToggleHoldsItself",
     "t = watch(gx.MenuItemToggle:create(gx.MenuItemFont:create('a'))) root = gx.Menu:create(t) watch(root)",
     "t:addSubItem(t)",
     "gx.MenuItemToggle:addSubItem: argument 1 ('item') is the toggle or holds it; it would never be freed",
     "#t:getSubItems() == 1", "t:activate()"},
    {"RepeatHoldsItself",
     "r = watch(gx.Repeat:create(gx.DelayTime:create(0.05), 2)) root = watch(gx.Node:create())",
     "ok = r:initWithAction(r, 2)", loopRefusal("gx.Repeat:initWithAction"), "ok == nil",
     "root:runAction(r)"},
    {"RepeatForeverHoldsItself",
     "r = watch(gx.RepeatForever:create(gx.DelayTime:create(0.05))) root = watch(gx.Node:create())",
     "ok = r:initWithAction(r)", loopRefusal("gx.RepeatForever:initWithAction"), "ok == nil",
     "root:runAction(r)"},
    {"ReverseTimeHoldsItself",
     "r = watch(gx.ReverseTime:create(gx.DelayTime:create(0.05))) root = watch(gx.Node:create())",
     "ok = r:initWithAction(r)", loopRefusal("gx.ReverseTime:initWithAction"), "ok == nil",
     "root:runAction(r)"},
    {"EaseRateHoldsItself",
     "r = watch(gx.EaseRateAction:create(gx.DelayTime:create(0.05), 2)) root = watch(gx.Node:create())",
     "ok = r:initWithAction(r, 2)", loopRefusal("gx.EaseRateAction:initWithAction"), "ok == nil",
     "root:runAction(r)"},
    {"EaseElasticHoldsItself",
     "r = watch(gx.EaseElasticIn:create(gx.DelayTime:create(0.05))) root = watch(gx.Node:create())",
     "ok = r:initWithAction(r, 0.3)", loopRefusal("gx.EaseElastic:initWithAction"), "ok == nil",
     "root:runAction(r)"},
    {"SequenceHoldsItself",
     "r = watch(gx.Sequence:create(gx.DelayTime:create(0.05), gx.DelayTime:create(0.05))) "
     "root = watch(gx.Node:create())",
     "ok = r:initWithTwoActions(gx.DelayTime:create(0.05), r)", loopRefusal("gx.Sequence:initWithTwoActions"),
     "ok == nil", "root:runAction(r)"},
    {"CallHoldsItself", "c = watch(gx.CallFunc:create(function() end)) root = watch(gx.Node:create())",
     "c:setTargetCallback(c)",
     "gx.CallFunc:setTargetCallback: argument 1 ('selectorTarget') is the action or holds it; it would never "
     "be "
     "freed",
     "c:getTargetCallback() == nil", "root:runAction(c)"},
    {"ControlButtonTitleIsItself", "b = watch(gx.ControlButton:create()) root = b", "b:setTitleLabel(b)",
     "gx.ControlButton:setTitleLabel: argument 1 ('label') is the button or holds it; it would never be "
     "freed",
     "b:getTitleLabel() ~= b", ""},

    // Two objects holding each other.
    {"GridsTargetEachOther",
     "g1 = watch(gx.NodeGrid:create()) g2 = watch(gx.NodeGrid:create()) root = watch(gx.Node:create()) "
     "root:addChild(g1) root:addChild(g2) g1:setTarget(g2)",
     "g2:setTarget(g1)",
     "gx.NodeGrid:setTarget: argument 1 ('target') is the grid node or a node above it; it would be visited "
     "without end",
     "g2:getTarget() == nil", ""},
    {"StencilGridTargetsItsClip",
     "g = watch(gx.NodeGrid:create()) clip = watch(gx.ClippingNode:create(g)) "
     "clip:addChild(gx.Sprite:create()) "
     "root = clip",
     "g:setTarget(clip)",
     "gx.NodeGrid:setTarget: argument 1 ('target') is the grid node or a node above it; it would be visited "
     "without end",
     "g:getTarget() == nil", ""},
    {"GridIsItsTargetsUserObject",
     "g = watch(gx.NodeGrid:create()) n = watch(gx.Sprite:create()) g:setTarget(n) root = g",
     "n:setUserObject(g)",
     "gx.Node:setUserObject: argument 1 ('userObject') is the node itself, a node above it or a node holding "
     "it; "
     "it would never be freed",
     "n:getUserObject() == nil", ""},
    {"UserObjectAddedAsParent",
     "a = watch(gx.Node:create()) b = watch(gx.Node:create()) a:setUserObject(b) root = b", "b:addChild(a)",
     loopRefusal("gx.Node:addChild"), "a:getParent() == nil", ""},
    {"FadeHoldsItsOwnReverse",
     "f = watch(gx.FadeIn:create(0.05)) r = watch(f:reverse()) root = watch(gx.Node:create())",
     "f:setReverseAction(r)",
     "gx.FadeIn:setReverseAction: argument 1 ('action') is the fade or holds it (its own reverse); it would "
     "never be freed",
     "true", "root:runAction(gx.Sequence:create(f, r))"},
    {"MultiplexLayerIsItsParent",
     "layer = watch(gx.Layer:create()) m = watch(gx.LayerMultiplex:create(gx.Layer:create())) "
     "layer:addChild(m) "
     "root = layer",
     "m:addLayer(layer)",
     "gx.LayerMultiplex:addLayer: argument 1 ('layer') is the multiplex or holds it; it would never be freed",
     "true", "m:switchTo(0)"},
    {"ListModelIsItsParent",
     "parent = watch(gxui.Layout:create()) l = watch(gxui.ListView:create()) parent:addChild(l) root = "
     "parent",
     "l:setItemModel(parent)",
     "gxui.ListView:setItemModel: argument 1 ('model') is the list or holds it; it would never be freed",
     "true", "l:pushBackDefaultItem()"},
    {"RadioGroupInsideItsButton",
     "button = watch(gxui.RadioButton:create()) group = watch(gxui.RadioButtonGroup:create()) "
     "button:addChild(group) root = button",
     "group:addRadioButton(button)",
     "gxui.RadioButtonGroup:addRadioButton: argument 1 ('radioButton') holds the group; it would never be "
     "freed",
     "group:getNumberOfRadioButtons() == 0", ""},
    {"ProgressTimerInsideItsSprite",
     "sprite = watch(gx.Sprite:create()) timer = watch(gx.ProgressTimer:create(gx.Sprite:create())) "
     "sprite:addChild(timer) root = sprite",
     "timer:setSprite(sprite)",
     "gx.ProgressTimer:setSprite: argument 1 ('sprite') holds the progress timer; it would never be freed",
     "timer:getSprite() ~= sprite", "timer:setPercentage(50)"},
    {"RenderTextureInsideItsSprite",
     "sprite = watch(gx.Sprite:create()) canvas = watch(gx.RenderTexture:create(16, 16)) "
     "sprite:addChild(canvas) "
     "root = sprite",
     "canvas:setSprite(sprite)",
     "gx.RenderTexture:setSprite: argument 1 ('sprite') holds the render texture; it would be drawn without "
     "end",
     "canvas:getSprite() ~= sprite", ""},
    {"RichTextElementHoldsIt",
     "rich = watch(gxui.RichText:create()) element = watch(gxui.RichElementCustomNode:create(1, {r = 255, g "
     "= 255, "
     "b = 255}, 255, rich)) root = watch(gx.Node:create()) root:addChild(rich)",
     "rich:pushBackElement(element)",
     "gxui.RichText:pushBackElement: argument 1 ('element') holds the rich text; it would never be freed",
     "#rich:getElements() == 0", "rich:formatText()"},
    {"CallTargetsItsHolder",
     "n = watch(gx.Node:create()) c = watch(gx.CallFunc:create(function() end)) n:setUserObject(c) root = n",
     "c:setTargetCallback(n)",
     "gx.CallFunc:setTargetCallback: argument 1 ('selectorTarget') is the action or holds it; it would never "
     "be "
     "freed",
     "c:getTargetCallback() == nil", ""},
    {"RepeatInsideItsSpeed",
     "r = watch(gx.Repeat:create(gx.DelayTime:create(0.05), 2)) s = watch(gx.EaseIn:create(r, 2)) "
     "root = watch(gx.Node:create())",
     "ok = r:initWithAction(s, 2)", loopRefusal("gx.Repeat:initWithAction"), "ok == nil",
     "root:runAction(s)"},
    {"ButtonTitleIsItsParent",
     "label = watch(gx.Label:createWithSystemFont('a', 'Arial', 12)) button = watch(gxui.Button:create()) "
     "label:addChild(button)",
     "button:setTitleLabel(label)", loopRefusal("gxui.Button:setTitleLabel"),
     "button:getTitleLabel() ~= label", "button:setTitleText('b')"},
    {"TabContainerIsItsParent",
     "layout = watch(gxui.Layout:create()) tabs = watch(gxui.TabControl:create()) layout:addChild(tabs)",
     "tabs:insertTab(0, gxui.TabHeader:create(), layout)", loopRefusal("gxui.TabControl:insertTab"),
     "tabs:getTabCount() == 0", "tabs:setSelectTab(0)"},
    {"EditBoxBackgroundIsItsParent",
     "sprite = watch(gxui.Scale9Sprite:create()) box = watch(gxui.EditBox:create({width = 80, height = 20}, "
     "gxui.Scale9Sprite:create())) sprite:setUserObject(box)",
     "ok = box:initWithSizeAndBackgroundSprite({width = 80, height = 20}, sprite)",
     loopRefusal("gxui.EditBox:initWithSizeAndBackgroundSprite"), "ok == nil", ""},
    {"ControlButtonTitleIsItsParent",
     "holder = watch(gx.Node:create()) b = watch(gx.ControlButton:create()) holder:addChild(b) root = holder",
     "b:setTitleLabelForState(holder, 1)", loopRefusal("gx.ControlButton:setTitleLabelForState"),
     "b:getTitleLabelForState(1) ~= holder", ""},

    // Three objects in a ring.
    {"UserObjectRing",
     "a = watch(gx.Node:create()) b = watch(gx.Node:create()) c = watch(gx.Node:create()) a:setUserObject(b) "
     "b:setUserObject(c) root = a",
     "c:setUserObject(a)",
     "gx.Node:setUserObject: argument 1 ('userObject') is the node itself, a node above it or a node holding "
     "it; "
     "it would never be freed",
     "c:getUserObject() == nil", ""},
    {"GridRing",
     "g1 = watch(gx.NodeGrid:create()) g2 = watch(gx.NodeGrid:create()) g3 = watch(gx.NodeGrid:create()) "
     "root = watch(gx.Node:create()) root:addChild(g1) root:addChild(g2) root:addChild(g3) g1:setTarget(g2) "
     "g2:setTarget(g3)",
     "g3:setTarget(g1)",
     "gx.NodeGrid:setTarget: argument 1 ('target') is the grid node or a node above it; it would be visited "
     "without end",
     "g3:getTarget() == nil", ""},
    {"StencilChildHoldsTheClip",
     "s = watch(gx.Sprite:create()) k = watch(gx.Node:create()) clip = watch(gx.ClippingNode:create(s)) "
     "s:addChild(k) clip:addChild(gx.Sprite:create()) root = clip",
     "k:setUserObject(clip)",
     "gx.Node:setUserObject: argument 1 ('userObject') is the node itself, a node above it or a node holding "
     "it; "
     "it would never be freed",
     "k:getUserObject() == nil", ""},
    {"ChildUserObjectCallRing",
     "n = watch(gx.Node:create()) m = watch(gx.Node:create()) c = watch(gx.CallFunc:create(function() end)) "
     "n:setUserObject(c) c:setTargetCallback(m) root = m",
     "m:addChild(n)", loopRefusal("gx.Node:addChild"), "n:getParent() == nil", ""},
    {"ActionRing",
     "s = watch(gx.Sequence:create(gx.DelayTime:create(0.05), gx.DelayTime:create(0.05))) "
     "r = watch(gx.Repeat:create(s, 2)) e = watch(gx.EaseIn:create(r, 2)) root = watch(gx.Node:create())",
     "ok = s:initWithTwoActions(e, gx.DelayTime:create(0.05))", loopRefusal("gx.Sequence:initWithTwoActions"),
     "ok == nil", "root:runAction(e)"},
};

// Adds to the hosted Lua scene what the loop tests share: the watch function, a search of the log,
// and the clean-up that must come before objects are counted. Scripts and frames are run through
// the base class.
class LuaHoldLoopsTest : public LuaHostedSceneTest {
protected:
    // The base goes first because it provides L, which lua_register needs. A fatal failure in
    // there returns from the base's SetUp alone, so it is asked for again here before L is
    // touched.
    void SetUp() override {
        LuaHostedSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        // Emptied at the start as well as at the end, so that a count begins from nothing whatever
        // ran before in the same process.
        watched().clear();
        lua_register(L, "watch", watch);
    }
    // The watched list is dropped first, while the engine and scene still stand; the base then
    // clears the release pool and deletes the Lua engine.
    void TearDown() override {
        watched().clear();
        LuaHostedSceneTest::TearDown();
    }
    bool logged(const std::string& start) const {
        // Matches on the start of a line, so a caller can give the part of a message that does not
        // vary. A line shorter than the text asked for does not match. The base clears the log in
        // SetUp, so what is searched was logged since the test began.
        for (const std::string& line : loggedLines())
            if (line.compare(0, start.size(), start) == 0)
                return true;
        return false;
    }
    // Every global a case sets goes, the root leaves the scene, and frames drain the pool.
    void letGo() {
        // The order matters: root must leave the scene while the global still names it, and the
        // globals must be cleared before the collection, which cannot take what _G still reaches.
        // A case that uses a new global name must add it to this list, or clear it itself as
        // AGoodTreeIsBuiltAsAsked does with shared, d and seq; otherwise its value outlasts the
        // clean-up and may be counted as kept by a loop.
        run("if root then root:removeFromParent() end\n"
            "for _, name in ipairs({'a', 'b', 'c', 'e', 'f', 'g', 'g1', 'g2', 'g3', 'k', 'l', 'm', 'n', 'p', "
            "'r', 's', 't', 'box', 'button', 'canvas', 'clip', 'element', 'group', 'holder', 'label', "
            "'layer', "
            "'layout', 'parent', 'rich', 'sprite', 'tabs', 'timer', 'root'}) do _G[name] = nil end\n"
            "collectgarbage()");
        frames(2);
    }
};

// Kept apart from LuaHoldLoopsTest because a parameterised test needs a fixture with a parameter,
// while the TEST_F cases below run once and use the plain one.
class LuaHoldLoopsTableTest : public LuaHoldLoopsTest, public ::testing::WithParamInterface<LoopCase> {};

// Each row becomes a test of its own, with its own scene and Lua state set up, and is named after
// the row, as in Loops/LuaHoldLoopsTableTest.TheCallThatWouldCloseTheLoopIsRefused/GridRing. A
// failure therefore names the shape of the loop, and a single shape can be run by filter.
INSTANTIATE_TEST_SUITE_P(Loops, LuaHoldLoopsTableTest, ::testing::ValuesIn(kLoops),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

TEST_P(LuaHoldLoopsTableTest, TheCallThatWouldCloseTheLoopIsRefused) {
    const LoopCase& c = GetParam();
    run(c.make);
    // Placing root in the scene is what makes the later frames walk the holder. It is done before
    // the closing call, so the refusal is met by objects already in use.
    run("if root then scene:addChild(root) end");
    // pcall answers false and the message when the call raises, and select(2, ...) picks the
    // message out. If the call is accepted there is no second value, refused is nil and the text
    // becomes 'none'. The gsub strips the position Lua puts in front, such as [string "..."]:1: ,
    // which would differ from row to row; its second result, the count, is dropped by the "or".
    run(std::string("refused = select(2, pcall(function() ") + c.close +
        " end)) refused = refused and refused:gsub('^.-:%d+: ', '') or 'none'");
    // Two records, which calls() joins with '|': the message first, then the state the objects
    // were left in. An accepted call would give "none|" and whatever the expression says.
    run(std::string("record(refused) record(") + c.refused + ")");
    EXPECT_EQ(calls(), c.refusal + "|true");
    // The refused call must leave the holder usable, so it is now cloned, switched or run; an
    // empty string runs as an empty chunk. A script error here fails the test but does not end it,
    // because the assertion returns from run() alone, and the clean-up still follows.
    run(c.use);
    // Three frames of 1/60 s come to 0.05 s, so an action that the use string started is stepped
    // while its node is still in the scene.
    frames(3);
    letGo();
    // Reached after letGo(), when neither the script's globals nor the scene hold the objects.
    // Objects holding each other in a ring would still be alive here, and the count would be above
    // zero.
    EXPECT_EQ(aliveCount(), 0u) << "objects kept by a loop";
}

// The same shapes without the loop: every hold is taken, the tree draws, and all of it goes.
TEST_F(LuaHoldLoopsTest, AGoodTreeIsBuiltAsAsked) {
    // Several holds come close to a loop without making one. a keeps its sibling b, b keeps
    // shared, and root keeps shared too; g targets a, so the path g, a, b, shared ends there. clip
    // has s both as stencil and as user object. The call c targets b and runs on a, but nothing
    // leads from b back to a or c. A check that refused any object already held elsewhere would
    // fail here.
    run("root = watch(gx.Node:create()) a = watch(gx.Node:create()) b = watch(gx.Node:create())\n"
        "root:addChild(a) root:addChild(b)\n"
        // Siblings and a shared object: no loop.
        "shared = watch(gx.Node:create()) a:setUserObject(b) b:setUserObject(shared) "
        "root:setUserObject(shared)\n"
        "s = watch(gx.Sprite:create()) clip = watch(gx.ClippingNode:create(s)) "
        "clip:addChild(gx.Sprite:create())\n"
        "root:addChild(clip) clip:setUserObject(s)\n"
        "g = watch(gx.NodeGrid:create()) root:addChild(g) g:setTarget(a)\n"
        "m = watch(gx.LayerMultiplex:create(gx.Layer:create())) m:addLayer(watch(gx.Layer:create())) "
        "root:addChild(m)\n"
        "l = watch(gxui.ListView:create()) l:setItemModel(watch(gxui.Layout:create())) "
        "l:pushBackDefaultItem() "
        "l:insertCustomItem(watch(gxui.Layout:create()), 0) root:addChild(l)\n"
        "p = watch(gxui.PageView:create()) p:addPage(watch(gxui.Layout:create())) "
        "p:insertPage(watch(gxui.Layout:create()), 0) root:addChild(p)\n"
        "t = watch(gx.MenuItemToggle:create(gx.MenuItemFont:create('a'))) "
        "t:addSubItem(gx.MenuItemFont:create('b')) "
        "root:addChild(gx.Menu:create(t))\n"
        "rich = watch(gxui.RichText:create()) rich:pushBackElement(gxui.RichElementCustomNode:create(1, "
        "{r = 255, g = 255, b = 255}, 255, watch(gx.Sprite:create()))) root:addChild(rich)\n"
        "group = watch(gxui.RadioButtonGroup:create()) "
        "group:addRadioButton(watch(gxui.RadioButton:create())) "
        "root:addChild(group)\n"
        "timer = watch(gx.ProgressTimer:create(gx.Sprite:create())) "
        "timer:setSprite(watch(gx.Sprite:create())) "
        "root:addChild(timer)\n"
        // One action in two places, a call holding a node, a fade holding another fade.
        "d = gx.DelayTime:create(0.05) seq = watch(gx.Sequence:create(d, d)) "
        "e = watch(gx.EaseIn:create(gx.Repeat:create(seq, 2), 2))\n"
        "c = watch(gx.CallFunc:create(function() end)) c:setTargetCallback(b)\n"
        "f = watch(gx.FadeIn:create(0.05)) f:setReverseAction(gx.FadeOut:create(0.05))\n"
        "a:runAction(gx.Spawn:create(e, c, f))\n"
        "scene:addChild(root)");
    frames(3);
    // Asks each holder what it kept, in one record, so the values come back separated by spaces.
    // The getters are compared with the very objects given, which also shows that a hold was not
    // silently dropped.
    run("record(a:getUserObject() == b, b:getUserObject() == shared, clip:getStencil() == s, g:getTarget() "
        "== a, "
        "#l:getItems(), #p:getPages(), #t:getSubItems(), #rich:getElements(), "
        "group:getNumberOfRadioButtons(), "
        "c:getTargetCallback() == b)");
    // The counts follow from the script: two list items (the default one and the one inserted at
    // 0), two pages (one added, one inserted), two toggle items ('a' and 'b'), one rich text
    // element and one radio button.
    EXPECT_EQ(calls(), "true true true true 2 2 2 1 1 true");
    // The getters above do not cover the plain addChild calls, so the log is searched for a line
    // in which the engine complains of one.
    EXPECT_FALSE(logged("Node::addChild")) << "no add was refused";
    // The clones are made and thrown away, which walks the list with its model and the pages once
    // more. shared, d and seq are cleared here because letGo() does not know those names.
    run("l:clone() p:clone() shared = nil d = nil seq = nil");
    letGo();
    EXPECT_EQ(aliveCount(), 0u);
}

// A parallax node's record of a child the add refused (a transition, a node holding the
// parallax node) would be read by the next visit after the child went; nothing is recorded,
// and the node goes on.
TEST_F(LuaHoldLoopsTest, AParallaxNodeRecordsOnlyTheChildrenItTook) {
    // The two children are turned away in different ways. Adding the transition t raises nothing,
    // so it is called directly and judged by its missing parent. looped holds inner, and inner
    // keeps p, so adding looped to p would close p, looped, inner, p; that raises, hence the
    // pcall. The brackets around gsub drop its count, which would otherwise be recorded as a
    // further value.
    run("p = watch(gx.ParallaxNode:create()) scene:addChild(p)\n"
        "t = watch(gx.TransitionCrossFade:create(0.0001, gx.Scene:create()))\n"
        "p:addChild(t, 1, {x = 0.5, y = 0.5}, {x = 0, y = 0})\n"
        "looped = watch(gx.Node:create()) inner = watch(gx.Node:create()) looped:addChild(inner) "
        "inner:setUserObject(p)\n"
        "local _, refusal = pcall(function() p:addChild(looped, 2, {x = 0.5, y = 0.5}, {x = 0, y = 0}) end)\n"
        "record(t:getParent() == nil, looped:getParent() == nil, p:getChildrenCount(), "
        "(refusal:gsub('^.-:%d+: ', '')))");
    // Both children are without a parent and the node counts 0 children, followed by the refusal
    // with its position stripped. It is all one record, so there is no '|' between the parts.
    EXPECT_EQ(calls(), "true true 0 " + loopRefusal("gx.ParallaxNode:addChild"));
    // Lets go of t while p stays in the scene, so the next two frames visit the parallax node
    // after the refused child was dropped. looped and inner keep their globals until the end.
    run("t = nil collectgarbage()");
    frames(2);
    // An ordinary child is now added and the node moved, so the following frames work on a real
    // record after the two refusals.
    run("p:setPosition(40, 40) p:addChild(gx.Node:create(), 3, {x = 2, y = 2}, {x = 0, y = 0})");
    frames(2);
    // letGo() would not do here: p was put in the scene without being called root, and looped and
    // inner are not in its list. p must leave the scene before its global is cleared, and inner
    // has to go as well, since it keeps p as its user object.
    run("p:removeFromParent() p = nil looped = nil inner = nil collectgarbage()");
    frames(2);
    // Covers p, t, looped and inner, the watched objects of this test; the plain child added last
    // is not watched.
    EXPECT_EQ(aliveCount(), 0u);
}

} // namespace gxtest
