// Arguments no script should pass to the widget, tile map and video bindings (nil objects,
// freed objects, indexes out of range, calls out of order): each gives a script error that
// names the call and the argument, or does nothing, and the widgets work on afterwards.
#include <string>

#include "2d/Scene.h"
#include "GLScriptingTestSupport.h"
#include "TestPaths.h"
#include "scripting/LuaAudioEngine.h"
#include "scripting/LuaTMXBindings.h"
#include "scripting/LuaUiManualBindings.h"
#include "scripting/LuaVideoPlayerBindings.h"
#include "scripting/ScriptObjectConversions.h"

namespace gxtest {
namespace {

// Runs script calls that the bindings should refuse, ignore or survive, and compares each outcome,
// as text, with a table row. The fixture registers the bindings, then builds one set of widgets,
// maps and a video player as Lua globals under a running scene, with one global whose native
// object is already gone. Each row's call runs inside the Lua helper errorText, which turns an
// error, a returned value or a silent return into one string. Frames are then drawn and the
// widgets used again, so damage that shows up only later still fails the row.
struct BadArgument {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    // Pasted into a function body by the test, so it may hold several statements and locals, and a
    // return must come last. A call that returns nil reads as "no error"; rows that look for nil
    // wrap the value in tostring, which gives the text "nil" instead.
    const char* call;     // uses the globals the fixture makes
    // Compared whole, not searched for. Where the message ends with a script position, that part
    // quotes the start of the chunk the test builds, so it contains the wrapper's own words as
    // well as the row's call.
    const char* expected; // the error text, or "no error"
};

// Globals: list (a list of three items), view (a page view of two pages), rich (rich
// text), group (a radio button group of one button), tabs (a tab control of one tab),
// map, layer (the fast map's ground layer), classic (the classic map's ground layer),
// parallax, video, freed (a widget already freed).
class WidgetArgumentsTest : public GLScriptingTest, public ::testing::WithParamInterface<BadArgument> {
protected:
    // Runs before each row, so a row may change its widgets without touching the next one. The
    // bindings come first because the script below creates objects from them, and the scene comes
    // before the script because the script adds its widgets to it.
    void SetUp() override {
        GLScriptingTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so this one has to
        // look for itself. Going on would use L and director without knowing that the base had set
        // them up.
        if (HasFatalFailure())
            return;
        gx::registerUiManualBindings(L);
        gx::registerAudioEngineManualBindings(L);
        gx::LuaTMXBindings::registerExperimentalFunctions(L);
        gx::registerVideoPlayerManualBindings(L);
        scene = gx::Scene::create();
        director->runWithScene(scene);
        // Leaves the scene on the Lua stack as a gx.Scene value, which the next line pops into the
        // global, so the stack ends at the height it began with.
        gx::object_to_luaval(L, "gx.Scene", scene);
        lua_setglobal(L, "scene");
        // The widgets in the ipairs list are held by the scene. freed is left out, so the frame at
        // the end of SetUp destroys its object while the global stays. errorText strips the
        // position with an anchored pattern that stays on the first line: "t.lua:1: bad" becomes
        // "bad". A closing "]:1)" is kept, since the pattern wants a colon and a space after the
        // digits. The parentheses around the gsub drop its second result, the number of
        // replacements.
        run("list = gxui.ListView:create()\n"
            "for i = 1, 3 do list:pushBackCustomItem(gxui.Layout:create()) end\n"
            "view = gxui.PageView:create()\n"
            "for i = 1, 2 do view:addPage(gxui.Layout:create()) end\n"
            "rich = gxui.RichText:create()\n"
            "group = gxui.RadioButtonGroup:create()\n"
            "group:addRadioButton(gxui.RadioButton:create())\n"
            "tabs = gxui.TabControl:create()\n"
            "tabs:insertTab(0, gxui.TabHeader:create(), gxui.Layout:create())\n"
            "map = gxexp.TMXTiledMap:create('" VOSTEL_TEST_DATA "/tilemaps/ortho.tmx')\n"
            "layer = map:getLayer('ground')\n"
            "classicMap = gx.TMXTiledMap:create('" VOSTEL_TEST_DATA "/tilemaps/ortho.tmx')\n"
            "classic = classicMap:getLayer('ground')\n"
            "parallax = gx.ParallaxNode:create()\n"
            "video = gxexp.VideoPlayer:create()\n"
            "for _, w in ipairs({list, view, rich, group, tabs, map, classicMap, parallax, video}) do "
            "scene:addChild(w) end\n"
            "freed = gxui.Layout:create()\n"
            "errors = {}\n"
            // The error's text without the position in front; what the call returned, or
            // "no error", when it did not raise.
            "function errorText(f)\n"
            "  local ok, message = pcall(f)\n"
            "  if ok then return message == nil and 'no error' or tostring(message) end\n"
            "  return (tostring(message):gsub('^[^\\n]-:%d+: ', '', 1))\n"
            "end");
        // The freed node's object goes with the pool.
        director->mainLoop(1.0f / 60);
    }
    // Steps the director by hand at a sixtieth of a second a frame, so the time handed to the
    // engine depends on count and not on the machine: three frames are 0.05 seconds.
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            director->mainLoop(1.0f / 60);
    }

    // Null until SetUp has created the scene, and still null if the base setup failed. The fixture
    // takes no reference of its own, so the pointer is good only while the engine keeps the scene.
    gx::Scene* scene = nullptr;
};

// Required objects raise an error when nil or freed; indexes out of range give nil or do nothing;
// a nil listener, item model or tile position is let through. With three items the last index is
// 2, so getItem(3) and getItem(-1) each give nil and the row reads "nilnil"; selecting 5 leaves
// the selection at -1. A layer's size is refused even if one side alone differs: 10x11 fails
// against cells of 10x10, while 10x10 passes. A new row needs the exact message, with the
// shortened chunk name Lua puts in it.
const BadArgument kBadArguments[] = {
    // Lists: items by index.
    {"ListPushNil", "list:pushBackCustomItem(nil)",
     "gxui.ListView:pushBackCustomItem: argument 1 ('item') is nil or a freed object; a gxui.Widget is "
     "needed, got nil ([string \"return errorText(function() list:pushBackCust...\"]:1)"},
    {"ListPushFreed", "list:pushBackCustomItem(freed)",
     "gxui.ListView:pushBackCustomItem: argument 1 ('item') is nil or a freed object; a gxui.Widget is "
     "needed, got a freed gxui.Layout ([string \"return errorText(function() list:pushBackCust...\"]:1)"},
    {"ListInsertNil", "list:insertCustomItem(nil, 0)",
     "gxui.ListView:insertCustomItem: argument 1 ('item') is nil or a freed object; a gxui.Widget is needed, "
     "got nil ([string \"return errorText(function() list:insertCustom...\"]:1)"},
    {"ListInsertPastTheEnd", "list:insertCustomItem(gxui.Layout:create(), 9)", "no error"},
    {"ListGetItemOutOfRange", "return tostring(list:getItem(3)) .. tostring(list:getItem(-1))", "nilnil"},
    {"ListRemoveItemOutOfRange", "list:removeItem(7) list:removeItem(-1)", "no error"},
    {"ListSelectOutOfRange", "list:setCurSelectedIndex(5) return list:getCurSelectedIndex()", "-1"},
    {"ListJumpToItemOutOfRange", "list:jumpToItem(9, {x = 0, y = 0}, {x = 0, y = 0})", "no error"},
    {"ListScrollToItemOutOfRange", "list:scrollToItem(-3, {x = 0, y = 0}, {x = 0, y = 0}, 1)", "no error"},
    {"ListItemModelNil", "list:setItemModel(nil) list:pushBackDefaultItem()", "no error"},
    {"ListListenerNil", "list:addEventListener(nil)", "no error"},
    {"ListAddsItself", "list:addChild(list) list:clone() return #list:getItems()", "3"},
    {"ListListenerSelfNil", "gxui.ListView.addEventListener(nil, print)",
     "invalid 'self' in function 'lua_gx_ListView_addEventListener'\ngxui.ListView:addEventListener called "
     "on nil, not a gxui.ListView (call it with ':') ([string \"return errorText(function() "
     "gxui.ListView.add...\"]:1)"},
    // Pages.
    {"PageAddNil", "view:addPage(nil)",
     "gxui.PageView:addPage: argument 1 ('page') is nil or a freed object; a gxui.Layout is needed, got nil "
     "([string \"return errorText(function() view:addPage(nil)...\"]:1)"},
    {"PageInsertNil", "view:insertPage(nil, 0)",
     "gxui.PageView:insertPage: argument 1 ('page') is nil or a freed object; a gxui.Layout is needed, got "
     "nil ([string \"return errorText(function() view:insertPage(n...\"]:1)"},
    {"PageRemoveNil", "view:removePage(nil)",
     "gxui.PageView:removePage: argument 1 ('page') is nil or a freed object; a gxui.Layout is needed, got "
     "nil ([string \"return errorText(function() view:removePage(n...\"]:1)"},
    {"PageRemoveAtOutOfRange", "view:removePageAtIndex(5) view:removePageAtIndex(-1)", "no error"},
    {"PageWidgetNil", "view:addWidgetToPage(nil, 0, true)",
     "gxui.PageView:addWidgetToPage: argument 1 ('widget') is nil or a freed object; a gxui.Widget is "
     "needed, got nil ([string \"return errorText(function() view:addWidgetToP...\"]:1)"},
    {"PageScrollOutOfRange", "view:scrollToPage(9) view:setCurPageIndex(-4)", "no error"},
    // Rich text elements.
    {"RichPushNil", "rich:pushBackElement(nil)",
     "gxui.RichText:pushBackElement: argument 1 ('element') is nil or a freed object; a gxui.RichElement is "
     "needed, got nil ([string \"return errorText(function() rich:pushBackElem...\"]:1)"},
    {"RichInsertNil", "rich:insertElement(nil, 0)",
     "gxui.RichText:insertElement: argument 1 ('element') is nil or a freed object; a gxui.RichElement is "
     "needed, got nil ([string \"return errorText(function() rich:insertElemen...\"]:1)"},
    {"RichRemoveOutOfRange", "rich:removeElement(4) rich:removeElement(-1)", "no error"},
    // Radio buttons and tabs.
    {"GroupAddNil", "group:addRadioButton(nil)",
     "gxui.RadioButtonGroup:addRadioButton: argument 1 ('radioButton') is nil or a freed object; a "
     "gxui.RadioButton is needed, got nil ([string \"return errorText(function() group:addRadioBut...\"]:1)"},
    {"GroupIndexOutOfRange", "return tostring(group:getRadioButtonByIndex(5))", "nil"},
    {"GroupSelectOutOfRange", "group:setSelectedButton(9)", "no error"},
    {"TabsInsertNil", "tabs:insertTab(0, nil, nil)",
     "gxui.TabControl:insertTab: argument 2 ('header') is nil or a freed object; a gxui.TabHeader is needed, "
     "got nil ([string \"return errorText(function() tabs:insertTab(0,...\"]:1)"},
    {"TabsOutOfRange", "tabs:removeTab(5) tabs:setSelectTab(7) return tostring(tabs:getTabHeader(3))", "nil"},
    // Widgets in general.
    {"WidgetLayoutParameterNil", "list:setLayoutParameter(nil)",
     "gxui.Widget:setLayoutParameter: argument 1 ('parameter') is nil or a freed object; a "
     "gxui.LayoutParameter is needed, got nil ([string \"return errorText(function() "
     "list:setLayoutPar...\"]:1)"},
    {"HelperSeekInNil", "return tostring(gxui.Helper:seekWidgetByName(nil, 'x'))",
     "gxui.Helper:seekWidgetByName: argument 1 ('root') is nil or a freed object; a gxui.Widget is needed, "
     "got nil ([string \"return errorText(function() return tostring(g...\"]:1)"},
    {"WidgetFocusNil", "list:dispatchFocusEvent(nil, nil)", "no error"},
    // Tile maps.
    {"FastTileOutside", "return tostring(layer:getTileAt({x = -1, y = 99}))", "nil"},
    {"FastSetupNil", "layer:setupTileSprite(nil, {x = 1, y = 1}, 1)",
     "gxexp.TMXLayer:setupTileSprite: argument 1 ('sprite') is nil or a freed object; a gx.Sprite is needed, "
     "got "
     "nil ([string \"return errorText(function() layer:setupTileSp...\"]:1)"},
    {"ClassicTileOutside",
     "classic:setTileGID(1, {x = 40, y = 40}) return tostring(classic:getTileAt({x = 99, y = 0}))", "nil"},
    {"MapLayerNil", "return tostring(map:getLayer(''))", "nil"},
    {"ParallaxAddNil", "parallax:addChild(nil, 0, {x = 1, y = 1}, {x = 0, y = 0})",
     "gx.ParallaxNode:addChild: argument 1 ('child') is nil or a freed object; a gx.Node is needed, got nil "
     "([string \"return errorText(function() parallax:addChild...\"]:1)"},
    // The hand-written listeners, margins, rich text and tile functions.
    {"TouchListenerSelfNil", "gxui.Widget.addTouchEventListener(nil, print)",
     "invalid 'self' in function 'lua_gx_Widget_addTouchEventListener'\ngxui.Widget:addTouchEventListener "
     "called on nil, not a gxui.Widget (call it with ':') ([string \"return errorText(function() "
     "gxui.Widget.addTo...\"]:1)"},
    {"TouchListenerSelfFreed", "freed:addTouchEventListener(print)",
     "invalid 'self' in function 'lua_gx_Widget_addTouchEventListener'\ngxui.Widget:addTouchEventListener "
     "called on a freed gxui.Layout, which is gone ([string \"return errorText(function() "
     "freed:addTouchEve...\"]:1)"},
    {"ClickListenerNoFunction", "list:addClickEventListener()",
     "'addClickEventListener' function of Widget has wrong number of arguments: 0, was expecting 1\n"},
    {"ScrollListenerSelfOfAnotherClass", "gxui.ListView.addScrollViewEventListener(rich, print)",
     "invalid 'self' in function "
     "'lua_gx_ListView_addScrollViewEventListener'\ngxui.ListView:addScrollViewEventListener called on "
     "gxui.RichText, not a gxui.ListView ([string \"return errorText(function() gxui.ListView.add...\"]:1)"},
    {"SliderListenerSelfNil", "gxui.Slider.addEventListener(nil, print)",
     "invalid 'self' in function 'lua_gx_Slider_addEventListener'\ngxui.Slider:addEventListener called on "
     "nil, not a gxui.Slider (call it with ':') ([string \"return errorText(function() "
     "gxui.Slider.addEv...\"]:1)"},
    {"TabListenerSelfNil", "gxui.TabControl.setTabChangedEventListener(nil, print)",
     "invalid 'self' in function "
     "'lua_gx_TabControl_setTabChangedEventListener'\ngxui.TabControl:setTabChangedEventListener called on "
     "nil, not a gxui.TabControl (call it with ':') ([string \"return errorText(function() "
     "gxui.TabControl.s...\"]:1)"},
    {"MarginNil", "gxui.LinearLayoutParameter:create():setMargin(nil)",
     "gxui.LayoutParameter:setMargin: argument 1 ('margin') is nil; a table of left, top, right and bottom "
     "is needed"},
    {"MarginSelfNil", "gxui.LayoutParameter.setMargin(nil, {left = 1, top = 1, right = 1, bottom = 1})",
     "invalid 'self' in function 'lua_gx_LayoutParameter_setMargin'\ngxui.LayoutParameter:setMargin called "
     "on nil, not a gxui.LayoutParameter (call it with ':') ([string \"return errorText(function() "
     "gxui.LayoutParame...\"]:1)"},
    {"RichXMLNil", "return tostring(gxui.RichText:createWithXML(nil))",
     "error in function 'lua_gxui_RichText_createWithXML'.\n     argument #2 is 'nil'; 'string' "
     "expected.\ngxui.RichText:createWithXML argument 1 expected string, got nil ([string \"return "
     "errorText(function() "
     "return tostring(g...\"]:1)"},
    {"RichInitXMLSelfNil", "gxui.RichText.initWithXML(nil, '<font/>')",
     "invalid 'self' in function 'lua_gxui_RichText_initWithXML'\ngxui.RichText:initWithXML called on nil, "
     "not a gxui.RichText (call it with ':') ([string \"return errorText(function() "
     "gxui.RichText.ini...\"]:1)"},
    {"EditBoxHandlerSelfNil", "gxui.EditBox.registerScriptEditBoxHandler(nil, print)",
     "invalid 'self' in function "
     "'tolua_gx_EditBox_registerScriptEditBoxHandler'\ngxui.EditBox:registerScriptEditBoxHandler called on "
     "nil, not a gxui.EditBox (call it with ':') ([string \"return errorText(function() "
     "gxui.EditBox.regi...\"]:1)"},
    {"TileGIDSelfNil", "gxexp.TMXLayer.getTileGIDAt(nil, {x = 1, y = 1})",
     "invalid 'cobj' in function 'lua_gx_experimental_TMXLayer_getTileGIDAt': gxexp.TMXLayer:getTileGIDAt "
     "called on nil, not a gxexp.TMXLayer (call it with ':') ([string \"return errorText(function() "
     "gxexp.TMXLayer.ge...\"]:1)"},
    {"TileGIDPositionNil", "layer:getTileGIDAt(nil)", "no error"},
    {"ClassicTileGIDPositionNil", "classic:getTileGIDAt(nil)", "no error"},
    {"ClassicSetTilesNil", "classic:setTiles(nil)",
     "gx.TMXLayer:setTiles: argument 1 ('tiles') is nil; a table of one gid per cell is needed"},
    // A layer holding cells keeps the size they are laid out by; the frames after still draw it.
    {"LayerSizeGrown", "layer:setLayerSize({width = 64, height = 64})",
     "gxexp.TMXLayer:setLayerSize: argument 1 ('size') is 64x64; the layer holds cells of 10x10"},
    {"ClassicLayerSizeGrown", "classic:setLayerSize({width = 10, height = 11})",
     "gx.TMXLayer:setLayerSize: argument 1 ('size') is 10x11; the layer holds cells of 10x10"},
    {"LayerSizeKept",
     "layer:setLayerSize({width = 10, height = 10}) classic:setLayerSize({width = 10, height = 10})",
     "no error"},
    {"MapPropertiesSelfNil", "gxexp.TMXTiledMap.getPropertiesForGID(nil, 1)",
     "invalid 'cobj' in function 'lua_gxexp_TMXTiledMap_getPropertiesForGID': "
     "gxexp.TMXTiledMap:getPropertiesForGID called on nil, not a gxexp.TMXTiledMap (call it with ':') "
     "([string \"return errorText(function() gxexp.TMXTiledMap...\"]:1)"},
    {"VideoListenerSelfNil", "gxexp.VideoPlayer.addEventListener(nil, print)",
     "invalid 'cobj' in function 'lua_gx_experimental_video_VideoPlayer_addEventListener': "
     "gxexp.VideoPlayer:addEventListener called on nil, not a gxexp.VideoPlayer (call it with ':') ([string "
     "\"return errorText(function() gxexp.VideoPlayer...\"]:1)"},
    // Widgets made with `new` have their parts, as made with create; an init after is harmless.
    {"NewListUsed",
     "local l = gxui.ListView:new() scene:addChild(l) l:pushBackDefaultItem() l:jumpToBottom()", "no error"},
    {"NewThenInitUsed",
     "local b = gxui.Button:new() b:init() scene:addChild(b) b:setTitleText('x') return b:getTitleText()",
     "x"},
    // Video.
    {"VideoListenerNil", "video:addEventListener(nil)", "no error"},
    {"VideoOutOfOrder", "video:stop() video:seekTo(-5) video:play() video:stop()", "no error"},
};

// Makes one test per row. ValuesIn copies the rows, and the strings they point to are literals, so
// the parameters stay valid for the whole run. The lambda replaces the default numbering with the
// row's name, which keeps a failing call recognisable and lets a filter run one row alone.
INSTANTIATE_TEST_SUITE_P(Calls, WidgetArgumentsTest, ::testing::ValuesIn(kBadArguments),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// Two things are checked in turn: the text the call gave, and whether the widgets still work. Both
// use EXPECT, so a wrong message doesn't stop the second half and one run can show both failures.
TEST_P(WidgetArgumentsTest, ABadArgumentGivesItsErrorAndTheWidgetsGoOn) {
    const BadArgument& c = GetParam();
    // The row PageAddNil becomes the chunk "return errorText(function() view:addPage(nil) end)".
    // The call has to sit inside a function so that the pcall in errorText can catch its error.
    // Lua shortens a long chunk name to its beginning and three dots, which is what the expected
    // texts quote; changing the words or spaces in front of the call moves the cut and breaks
    // those rows.
    EXPECT_EQ(eval(std::string("return errorText(function() ") + c.call + " end)"), c.expected);
    // Lets the engine go on with whatever the call left behind, because a bad index or pointer may
    // do its harm in a later frame and not in the call. The script after it accepts three items or
    // more, since ListInsertPastTheEnd offers the list a fourth; an out of range removal that
    // wrongly took an item would leave two and fail. The tile read at {1, 1} lies inside the 10x10
    // layers.
    frames(3);
    // Everything still answers.
    EXPECT_EQ(eval("list:jumpToBottom() view:scrollToPage(1) rich:formatText()\n"
                   "layer:getTileAt({x = 1, y = 1}) classic:getTileAt({x = 1, y = 1})\n"
                   "return #list:getItems() >= 3"),
              "true");
    // The script just before has asked for a jump, a page scroll and a new text layout; these
    // frames give that work time to run, so a crash there counts against the row as well.
    frames(2);
}

} // namespace gxtest
