// Script listeners of widgets that remove, empty or replace the widget that called them,
// driven by real touches over a hosted scene; the sanitizer tells whether the engine went
// on with a freed widget.
#include <string>
#include <vector>

#include <lua.hpp>

#include "LuaHostedSceneTest.h"
#include "scripting/ScriptObjectConversions.h"
#include "ui/TextField.h"
#include "ui/UIGXTextField.h"

namespace gxtest {
namespace {

// Replays one gesture on a widget whose Lua listener removes or empties it in the middle of the
// engine's callback. A row's script builds the widgets, its gesture sends the touch through
// TouchCalloutTest, and the listener notes each call with record; calls() gives the notes back as
// text. Frames, a cleared release pool and a garbage collection then drop leftover references, and
// a second tap checks that no listener answers any more. A separate test raises a text field's
// input flags directly, without touches.
struct TouchCallout {
    const char* name;
    const char* script; // builds the widgets and their listeners
    // A plain function pointer, so the lambdas in the table may capture nothing. It takes the base
    // fixture because TouchCalloutTest is declared below and itself needs this struct; each lambda
    // casts back down, which holds because the test passes itself.
    void (*gesture)(LuaHostedSceneTest&);
    // Words of one record are joined by spaces, and records by a bar. Each row expects a single
    // record, so a listener called again after removing its widget would fail the row. The row
    // expecting "scrolling 10" checks for a first item before it records, which keeps it quiet
    // once the list is empty.
    const char* expected; // what the listeners recorded
};

class TouchCalloutTest : public LuaHostedSceneTest, public ::testing::WithParamInterface<TouchCallout> {
public:
    // Public, like the other gestures here, so that the table's lambdas, which stand outside the
    // class, can call it.
    void tapAt(float x, float y) { tap(x, y); }
    void dragBy(float dy) { drag(dy); }
    // A tap where the script put the globals tapX and tapY (scene points).
    void tapAtScriptPoint() {
        // A missing tapX or tapY isn't reported: lua_tonumber turns nil into 0 and the tap lands
        // at (0, 0). Both values are popped before the tap, because the tap runs listeners on the
        // same Lua state.
        lua_getglobal(L, "tapX");
        const float x = static_cast<float>(lua_tonumber(L, -1));
        lua_getglobal(L, "tapY");
        const float y = static_cast<float>(lua_tonumber(L, -1));
        lua_pop(L, 2);
        tap(x, y);
    }
    // Eight moves of 30 points to the left from (600, 300).
    void swipeLeft() {
        began(600, 300);
        // x goes from 570 at the first move to 600 - 240 = 360 at the eighth, the point where the
        // touch then ends. The 240 points are more than half the width of the 400 wide page view
        // that is swiped.
        for (int i = 1; i <= 8; ++i)
            moved(600 - 30.0f * static_cast<float>(i), 300);
        ended(360, 300);
    }
};

// Item 2 spans y 250 to 340 of the scene while the list shows its top.
const TouchCallout kTouchCallouts[] = {
    {"ListSelectionRemovesTheList",
     "local list = makeList()\n"
     "list:addEventListener(function(sender, event) record('select', event) sender:removeFromParent() end)",
     [](LuaHostedSceneTest& t) { static_cast<TouchCalloutTest&>(t).tapAt(480, 300); }, "select 0"},
    {"ScrollListenerEmptiesTheListDuringADragOnAnItem",
     "local list = makeList()\n"
     "list:addScrollViewEventListener(function(sender, event)\n"
     "  if event == 4 and sender:getItems()[1] then record('scrolling', #sender:getItems()) "
     "sender:removeAllItems() end\n"
     "end)",
     [](LuaHostedSceneTest& t) { static_cast<TouchCalloutTest&>(t).dragBy(60); }, "scrolling 10"},
    {"ScrollListenerRemovesTheListDuringADragOnTheList",
     "local list = makeList()\n"
     "for _, item in ipairs(list:getItems()) do item:setTouchEnabled(false) end\n"
     "list:addScrollViewEventListener(function(sender, event)\n"
     "  if event == 4 then record('scrolling') sender:removeFromParent() end\n"
     "end)",
     [](LuaHostedSceneTest& t) { static_cast<TouchCalloutTest&>(t).dragBy(60); }, "scrolling"},
    {"ItemTouchListenerRemovesTheItemAndTheList",
     "local list = makeList()\n"
     "list:getItem(2):addTouchEventListener(function(sender, event)\n"
     "  record('touch', event) list:removeFromParent()\n"
     "end)",
     [](LuaHostedSceneTest& t) { static_cast<TouchCalloutTest&>(t).tapAt(480, 300); }, "touch 0"},
    {"ButtonClickRemovesTheButton",
     "local button = gxui.Button:create()\n"
     "button:ignoreContentAdaptWithSize(false)\n"
     "button:setContentSize({width = 100, height = 100})\n"
     "button:setPosition(480, 300)\n"
     "scene:addChild(button)\n"
     "button:addClickEventListener(function(sender) record('click') sender:removeFromParent() end)",
     [](LuaHostedSceneTest& t) { static_cast<TouchCalloutTest&>(t).tapAt(480, 300); }, "click"},
    {"CheckBoxEventRemovesTheCheckBox",
     "local box = gxui.CheckBox:create()\n"
     "box:ignoreContentAdaptWithSize(false)\n"
     "box:setContentSize({width = 100, height = 100})\n"
     "box:setPosition(480, 300)\n"
     "scene:addChild(box)\n"
     "box:addEventListener(function(sender, event) record('check', event) sender:removeFromParent() end)",
     [](LuaHostedSceneTest& t) { static_cast<TouchCalloutTest&>(t).tapAt(480, 300); }, "check 0"},
    {"SliderEventRemovesTheSlider",
     "local slider = gxui.Slider:create()\n"
     "slider:loadBarTexture(sheet)\n"
     "slider:loadSlidBallTextures(sheet, sheet, sheet)\n"
     "slider:setPosition(480, 300)\n"
     "scene:addChild(slider)\n"
     "slider:addEventListener(function(sender, event) record('slide', event) sender:removeFromParent() end)",
     [](LuaHostedSceneTest& t) { static_cast<TouchCalloutTest&>(t).tapAt(480, 300); }, "slide 1"},
    {"PageTurnRemovesThePageView",
     "local view = gxui.PageView:create()\n"
     "view:setContentSize({width = 400, height = 400})\n"
     "view:setPosition(280, 120)\n"
     "for i = 1, 3 do view:addPage(gxui.Layout:create()) end\n"
     "scene:addChild(view)\n"
     "view:addEventListener(function(sender, event) record('turn', event) sender:removeFromParent() end)",
     [](LuaHostedSceneTest& t) { static_cast<TouchCalloutTest&>(t).swipeLeft(); }, "turn 0"},
    {"RadioGroupEventRemovesTheGroup",
     "group = gxui.RadioButtonGroup:create()\n"
     "scene:addChild(group)\n"
     "for i = 0, 1 do\n"
     "  local button = gxui.RadioButton:create(sheet, sheet)\n"
     "  button:setPosition(300 + 200 * i, 300)\n"
     "  group:addChild(button)\n"
     "  group:addRadioButton(button)\n"
     "end\n"
     "local w = group:getRadioButtonByIndex(1):convertToWorldSpace({x = 5, y = 5})\n"
     "tapX, tapY = w.x, w.y\n"
     "group:addEventListener(function(button, index, event) record('group', index, event) "
     "group:removeFromParent() end)",
     [](LuaHostedSceneTest& t) { static_cast<TouchCalloutTest&>(t).tapAtScriptPoint(); }, "group 1 0"},
    {"TabChangeRemovesTheTabControl",
     "tabs = gxui.TabControl:create()\n"
     "tabs:setPosition(300, 100)\n"
     "scene:addChild(tabs)\n"
     "for i = 0, 1 do tabs:insertTab(i, gxui.TabHeader:create('tab', sheet, sheet), gxui.Layout:create()) "
     "end\n"
     "local header = tabs:getTabHeader(1)\n"
     "local size = header:getContentSize()\n"
     "local w = header:convertToWorldSpace({x = size.width / 2, y = size.height / 2})\n"
     "tapX, tapY = w.x, w.y\n"
     "tabs:setTabChangedEventListener(function(index, event) record('tab', index, event) "
     "tabs:removeFromParent() end)",
     [](LuaHostedSceneTest& t) { static_cast<TouchCalloutTest&>(t).tapAtScriptPoint(); }, "tab 1 0"},
    {"LinkHandlerRemovesTheRichText",
     "rich = gxui.RichText:createWithXML(\"<a href='go'>a link to follow</a>\", {}, function(url) "
     "record('link', url) rich:removeFromParent() end)\n"
     "rich:setPosition(480, 300)\n"
     "scene:addChild(rich)\n"
     "rich:formatText()\n"
     "local size = rich:getContentSize()\n"
     "local w = rich:convertToWorldSpace({x = size.width / 2, y = size.height / 2})\n"
     "tapX, tapY = w.x, w.y",
     [](LuaHostedSceneTest& t) { static_cast<TouchCalloutTest&>(t).tapAtScriptPoint(); }, "link go"},
};

using TextFieldCalloutTest = LuaHostedSceneTest;

INSTANTIATE_TEST_SUITE_P(Widgets, TouchCalloutTest, ::testing::ValuesIn(kTouchCallouts),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

TEST_P(TouchCalloutTest, AListenerThatRemovesItsCallerLetsTheTouchAndTheFramesGoOn) {
    const TouchCallout& callout = GetParam();
    run(callout.script);
    frames(2);
    callout.gesture(*this);
    // Gives scrolling or a page turn begun by the gesture time to run on after the listener took
    // the widget away.
    frames(30);
    // Drops references still waiting in the release pool; the collection on the next line then
    // drops script objects nothing refers to. Otherwise a removed widget could live on unnoticed
    // through the second tap.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    run("collectgarbage()");
    // Reading the notes also empties them: the check at the end of the test expects an empty
    // string although this one found text.
    EXPECT_EQ(calls(), callout.expected);
    // A second touch over the same spot finds nothing there, or what is left, which the
    // listener no longer answers.
    tap(480, 300);
    frames(2);
    EXPECT_EQ(calls(), "");
}

// Both flags are raised before the same frame, and the expected text shows event 3 reported first
// and event 2, the inserted text, second, although the insert flag was set first. So the listener
// removes the field in its second call.
TEST_F(TextFieldCalloutTest, AListenerThatRemovesTheFieldOnInsertedText) {
    run("field = gxui.TextField:create('name', 'Arial', 20)\n"
        "scene:addChild(field)\n"
        "field:addEventListener(function(sender, event)\n"
        "  record('field', event) if event == 2 then sender:removeFromParent() end\n"
        "end)");
    frames(1);
    lua_getglobal(L, "field");
    // Starts as null so that a failed conversion is caught by the ASSERT below, before the
    // renderer is asked for.
    gx::ui::TextField* field = nullptr;
    tolua_Error error{};
    gx::luaval_to_object(L, -1, "gxui.TextField", &field, &error);
    lua_pop(L, 1);
    ASSERT_NE(field, nullptr);
    auto* renderer = static_cast<gx::ui::UIGXTextField*>(field->getVirtualRenderer());
    // Keyboard activity raises the flags; the next frame reports them.
    renderer->setInsertText(true);
    renderer->setDeleteBackward(true);
    // Clears the global before the event comes, so that it doesn't keep the field when the
    // listener removes it. The native pointers must not be used from here on, since the frames may
    // free what they point to.
    run("field = nil collectgarbage()");
    frames(3);
    EXPECT_EQ(calls(), "field 3|field 2");
}

} // namespace gxtest
