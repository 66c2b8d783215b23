// Children that a list view (its items), a page view (its pages) and a parallax node (its
// ratios) keep a record of, taken away by a script through every removal route; the holder
// is then used as the next calls and frames use it, and its record has let go of them.
#include <string>
#include <vector>

#include "LuaHostedSceneTest.h"

namespace gxtest {
namespace {

struct KeptHolder {
    const char* name;
    const char* make;  // sets `h` (in the scene), `parent` (whose child `kid` is) and `kid`
    const char* use;   // calls that read the record
    const char* count; // an expression: how many the record holds
};

struct KeptRoute {
    const char* name;
    const char* code; // takes `kid` (or every child) away from `parent`
};

const KeptHolder kKeptHolders[] = {
    {"ListView",
     "h = gxui.ListView:create()\n"
     "h:setContentSize({width = 200, height = 200})\n"
     "for i = 1, 4 do local item = gxui.Layout:create() item:setContentSize({width = 200, height = 90}) "
     "item:setTag(10 + i) item:setName('item' .. i) h:pushBackCustomItem(item) end\n"
     "h:setCurSelectedIndex(3)\n"
     "parent = h:getInnerContainer()\n"
     "kid = h:getItem(1)",
     "h:jumpToItem(1, {x = 0, y = 0}, {x = 0, y = 0}) h:getCurSelectedIndex()\n"
     "for i = 0, #h:getItems() - 1 do h:getItem(i):getContentSize() end\n"
     "h:getClosestItemToPosition({x = 10, y = 10}, {x = 0, y = 0}) h:doLayout()\n"
     "h:removeItem(0) h:pushBackCustomItem(gxui.Layout:create()) h:removeLastItem()",
     "#h:getItems()"},
    {"PageView",
     "h = gxui.PageView:create()\n"
     "h:setContentSize({width = 200, height = 200})\n"
     "for i = 1, 4 do local page = gxui.Layout:create() page:setTag(10 + i) page:setName('item' .. i) "
     "h:addPage(page) end\n"
     "parent = h\n"
     "kid = h:getPage(1)",
     "h:scrollToPage(3) h:setCurPageIndex(2) h:getCurPageIndex() h:doLayout()\n"
     "for i = 0, #h:getPages() - 1 do h:getPage(i):getPosition() end\n"
     "h:removePageAtIndex(0) h:insertPage(gxui.Layout:create(), 0) h:removeAllPages() "
     "h:addPage(gxui.Layout:create())",
     "#h:getPages()"},
    {"ParallaxNode",
     "h = gx.ParallaxNode:create()\n"
     "for i = 1, 4 do local child = gx.Node:create() child:setName('item' .. i) "
     "h:addChild(child, i, {x = 0.5, y = 0.5}, {x = i, y = 0}) child:setTag(10 + i) end\n"
     "parent = h\n"
     "kid = h:getChildByName('item2')",
     "h:setPosition(40, 40) h:addChild(gx.Node:create(), 9, {x = 2, y = 2}, {x = 0, y = 0})",
     "h:getChildrenCount()"},
};

const KeptRoute kKeptRoutes[] = {
    {"removeChild", "parent:removeChild(kid)"},
    {"byTag", "parent:removeChildByTag(kid:getTag())"},
    {"byName", "parent:removeChildByName(kid:getName())"},
    {"tagChangedFirst", "kid:setTag(999) parent:removeChildByTag(999)"},
    {"removeFromParent", "kid:removeFromParent()"},
    {"removeFromParentAndCleanup", "kid:removeFromParentAndCleanup(false)"},
    {"removeAllChildren", "parent:removeAllChildren()"},
    {"removeAllChildrenWithCleanup", "parent:removeAllChildrenWithCleanup(false)"},
    {"movedToAnotherParent", "kid:retain() kid:removeFromParent() scene:addChild(kid) kid:release()"},
};

struct KeptCase {
    const KeptHolder* holder;
    const KeptRoute* route;
};

std::vector<KeptCase> keptCases() {
    std::vector<KeptCase> cases;
    for (const KeptHolder& holder : kKeptHolders)
        for (const KeptRoute& route : kKeptRoutes)
            cases.push_back({&holder, &route});
    return cases;
}

class KeptChildrenTest : public LuaHostedSceneTest, public ::testing::WithParamInterface<KeptCase> {};

INSTANTIATE_TEST_SUITE_P(Routes, KeptChildrenTest, ::testing::ValuesIn(keptCases()), [](const auto& info) {
    return std::string(info.param.holder->name) + "_" + info.param.route->name;
});

} // namespace

TEST_P(KeptChildrenTest, TheRecordLetsGoOfAChildThatLeft) {
    const KeptCase& c = GetParam();
    run(c.holder->make);
    run("h:setPosition(300, 200) scene:addChild(h)");
    frames(2);
    run(std::string("before = ") + c.holder->count);
    run(c.route->code);
    run("kid = nil parent = nil collectgarbage()");
    frames(2);
    // The record holds what the parent still has: one fewer, or none.
    run(std::string("after = ") + c.holder->count);
    run("record(after == before - 1 or after == 0)");
    EXPECT_EQ(calls(), "true");
    run(c.holder->use);
    frames(20);
    run("h:removeFromParent() h = nil collectgarbage()");
    frames(2);
}

} // namespace gxtest
