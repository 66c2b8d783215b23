// A widget's own parts (its protected children: renderers, an inner container, scroll bars)
// taken away by a script through every removal route, and the widget used afterwards as
// the next calls and frames use it. The widget keeps its parts alive: what the script took
// away is no longer shown, and nothing reads a freed part.
#include <string>

#include "LuaHostedSceneTest.h"

namespace gxtest {
namespace {

// Takes protected children away from ten kinds of widget by nine routes and runs each pairing as
// its own test. A holder's script makes the widget w and names one of its protected children part;
// a route's script does the removal, and a third script tells whether it had the right effect. The
// test then drops the script's reference, draws frames and makes the holder's calls twice, so the
// widget has to work with parts that are off the tree. partCases does the pairing by pointing into
// the two constant tables.
struct PartHolder {
    const char* name;
    // Also has to set part to a protected child of w, since the routes and their checks use it.
    const char* make; // sets the global `w` to a widget in the scene
    // Run twice, so it has to work on what its first run left. In a list that still has its five
    // items, a push makes 6, removing index 0 leaves 5, and clearing and pushing again ends at 1;
    // the second run then jumps to index 3, which no longer exists.
    const char* use;  // calls that read the parts
};

// Each route takes `part` (a protected child: the widget's renderer, inner container or
// background) or every protected child away from `w`; removeAllChildren takes the ordinary
// children and leaves the parts. `after` answers whether the route did so.
struct PartRoute {
    const char* name;
    const char* code;
    const char* after;
};

const PartHolder kHolders[] = {
    {"ScrollView",
     "w = gxui.ScrollView:create()\n"
     "w:setContentSize({width = 200, height = 200})\n"
     "w:setInnerContainerSize({width = 200, height = 600})\n"
     "w:addChild(gx.Node:create())\n"
     "part = w:getInnerContainer()",
     "w:scrollToTop(0.2, true) w:jumpToBottom() w:scrollToBottom(0.2, true)\n"
     "w:setInnerContainerSize({width = 300, height = 900}) w:getInnerContainerPosition()\n"
     "w:addChild(gx.Node:create()) w:getChildrenCount() w:removeAllChildren()\n"
     "w:setScrollBarColor({r = 1, g = 2, b = 3}) w:setScrollBarEnabled(false) w:setScrollBarEnabled(true)\n"
     "w:setLayoutType(1) w:requestDoLayout()"},
    {"ListView",
     "w = gxui.ListView:create()\n"
     "w:setContentSize({width = 200, height = 200})\n"
     "for i = 1, 5 do local item = gxui.Layout:create() item:setContentSize({width = 200, height = 90}) "
     "w:pushBackCustomItem(item) end\n"
     "part = w:getInnerContainer()",
     "w:jumpToItem(3, {x = 0.5, y = 0.5}, {x = 0.5, y = 0.5}) w:scrollToItem(1, {x = 0, y = 0}, {x = 0, y = "
     "0})\n"
     "w:pushBackCustomItem(gxui.Layout:create()) w:removeItem(0) w:getItems() w:doLayout()\n"
     "w:removeAllItems() w:pushBackCustomItem(gxui.Layout:create())"},
    {"TextField",
     "w = gxui.TextField:create('name', 'Arial', 20)\n"
     "part = w:getVirtualRenderer()",
     "w:setString('abc') w:getString() w:setPlaceHolder('x') w:setMaxLengthEnabled(true) w:setMaxLength(2)\n"
     "w:setPasswordEnabled(true) w:setFontSize(30) w:setTextAreaSize({width = 50, height = 20})\n"
     "w:getAutoRenderSize() w:getStringLength() w:attachWithIME() w:didNotSelectSelf()"},
    {"Button",
     "w = gxui.Button:create(sheet, sheet, sheet)\n"
     "w:setTitleText('go')\n"
     "part = w:getVirtualRenderer()",
     "w:loadTextureNormal(sheet) w:loadTexturePressed(sheet) w:setScale9Enabled(true)\n"
     "w:setContentSize({width = 90, height = 40}) w:setTitleText('again') w:setBright(false) "
     "w:setBright(true)\n"
     "w:setHighlighted(true) w:setHighlighted(false) w:setCapInsets({x = 1, y = 1, width = 2, height = 2})"},
    {"Slider",
     "w = gxui.Slider:create()\n"
     "w:loadBarTexture(sheet) w:loadSlidBallTextures(sheet, sheet, sheet) w:loadProgressBarTexture(sheet)\n"
     "part = w:getVirtualRenderer()",
     "w:setPercent(40) w:loadBarTexture(sheet) w:loadProgressBarTexture(sheet) w:setScale9Enabled(true)\n"
     "w:setContentSize({width = 120, height = 20}) w:setBright(false) w:getVirtualRendererSize()"},
    {"CheckBox",
     "w = gxui.CheckBox:create(sheet, sheet, sheet, sheet, sheet)\n"
     "part = w:getVirtualRenderer()",
     "w:setSelected(true) w:setSelected(false) w:loadTextureBackGround(sheet) w:setBright(false)\n"
     "w:setEnabled(false) w:setEnabled(true) w:getVirtualRendererSize()"},
    {"ImageView",
     "w = gxui.ImageView:create(sheet)\n"
     "part = w:getVirtualRenderer()",
     "w:loadTexture(sheet) w:setScale9Enabled(true) w:setContentSize({width = 50, height = 50})\n"
     "w:setCapInsets({x = 1, y = 1, width = 2, height = 2}) w:getVirtualRendererSize()"},
    {"LoadingBar",
     "w = gxui.LoadingBar:create(sheet, 30)\n"
     "part = w:getVirtualRenderer()",
     "w:setPercent(70) w:setDirection(1) w:loadTexture(sheet) w:setScale9Enabled(true)\n"
     "w:setContentSize({width = 50, height = 10}) w:getVirtualRendererSize()"},
    {"Text",
     "w = gxui.Text:create('hello', 'Arial', 20)\n"
     "part = w:getVirtualRenderer()",
     "w:setString('again') w:setFontSize(30) w:getAutoRenderSize() w:enableOutline({r = 1, g = 2, b = 3, a = "
     "4}, 1)\n"
     "w:setTextAreaSize({width = 50, height = 20}) w:getVirtualRendererSize()"},
    {"Layout",
     "w = gxui.Layout:create()\n"
     "w:setContentSize({width = 100, height = 100})\n"
     "w:setBackGroundColorType(2)\n"
     "w:setBackGroundImage(sheet)\n"
     "part = w:getProtectedChildren()[1]",
     "w:setBackGroundColorType(1) w:setBackGroundColor({r = 1, g = 2, b = 3}) "
     "w:setBackGroundColorOpacity(9)\n"
     "w:setBackGroundImage(sheet) w:setBackGroundImageScale9Enabled(true) w:setContentSize({width = 80, "
     "height = 80})\n"
     "w:setBackGroundColorType(2) w:removeBackGroundImage() w:setBackGroundColorType(0)"},
};

// Asks for both, because having no parent doesn't by itself show that the part was stopped. The
// routes that pass false for cleanup are held to it too: cleanup or not, the part must leave the
// running scene.
const char* const kPartGone = "return part:getParent() == nil and not part:isRunning()";
// The count catches a route that took part but left another protected child behind.
const char* const kNoPartLeft = "return #w:getProtectedChildren() == 0 and part:getParent() == nil";

// The last route is the opposite case: it takes the ordinary children and expects part to be still
// attached and running. byTagChangedFirst gives the part a new tag, so the removal has to go by
// the tag the part has now.
const PartRoute kRoutes[] = {
    {"removeProtectedChild", "w:removeProtectedChild(part)", kPartGone},
    {"removeProtectedChildWithoutCleanup", "w:removeProtectedChild(part, false)", kPartGone},
    {"byTagChangedFirst", "part:setTag(4242) w:removeProtectedChildByTag(4242)", kPartGone},
    {"removeAllProtectedChildren", "w:removeAllProtectedChildren()", kNoPartLeft},
    {"removeAllProtectedChildrenWithCleanup", "w:removeAllProtectedChildrenWithCleanup(true)", kNoPartLeft},
    {"eachProtectedChild", "for _, p in ipairs(w:getProtectedChildren()) do p:removeFromParent() end",
     kNoPartLeft},
    {"removeFromParent", "part:removeFromParent()", kPartGone},
    {"removeFromParentAndCleanup", "part:removeFromParentAndCleanup(false)", kPartGone},
    {"removeAllChildren", "w:removeAllChildrenWithCleanup(true) w:removeAllChildren()",
     "return w:getChildrenCount() == 0 and part:getParent() == w and part:isRunning()"},
};

struct PartCase {
    const PartHolder* holder;
    const PartRoute* route;
};

// Pairs each holder with each route: 10 holders and 9 routes give 90 cases. Only addresses are
// stored, which stay valid because both tables last for the whole program.
std::vector<PartCase> partCases() {
    std::vector<PartCase> cases;
    // Has to be a reference: a copy would die at the end of its turn and leave the stored address
    // dangling.
    for (const PartHolder& holder : kHolders)
        for (const PartRoute& route : kRoutes)
            cases.push_back({&holder, &route});
    return cases;
}

class WidgetPartsTest : public LuaHostedSceneTest, public ::testing::WithParamInterface<PartCase> {};

// The two names are joined by an underscore, as in Slider_byTagChangedFirst, which is unique as
// long as names within each table are.
INSTANTIATE_TEST_SUITE_P(Routes, WidgetPartsTest, ::testing::ValuesIn(partCases()), [](const auto& info) {
    return std::string(info.param.holder->name) + "_" + info.param.route->name;
});

} // namespace

TEST_P(WidgetPartsTest, TheWidgetGoesOnWithoutThePartItLost) {
    const PartCase& c = GetParam();
    run(c.holder->make);
    // The extra node gives each widget an ordinary child, so removeAllChildren has something to
    // take. The widget must be in the scene before the route runs, because the isRunning checks
    // mean something only for a part that was running.
    run("w:setPosition(300, 200) w:addChild(gx.Node:create()) scene:addChild(w)");
    frames(2);
    run(c.route->code);
    // The check starts with return, so it is put in a function called on the spot; its result
    // lands in a global that the C++ side can read.
    run(std::string("routeDid = (function() ") + c.route->after + " end)()");
    lua_getglobal(L, "routeDid");
    EXPECT_TRUE(lua_toboolean(L, -1)) << c.route->after;
    lua_pop(L, 1);
    // Nothing but the widget keeps the part now; the frames drain the pool and collect.
    run("part = nil collectgarbage()");
    frames(2);
    run("collectgarbage()");
    run(c.holder->use);
    // Lets the scrolls started with 0.2 seconds run while their container may be off the tree,
    // before the same calls are made again.
    frames(20);
    run(c.holder->use);
    // Lets the widget go while its part is already detached, so that its teardown is exercised in
    // that state too.
    run("w:removeFromParent() w = nil collectgarbage()");
    frames(2);
}

} // namespace gxtest
