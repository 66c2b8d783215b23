// A script that nests nodes a hundred thousand deep (a snake whose every segment is its
// predecessor's child): the adds stop at the depth cap with an error naming it, and the tree
// that stands is visited, dispatched to, searched, cloned, removed and destroyed. Without the
// cap, the walks over the tree, which recurse once a level, overflow the stack.
#include <string>

#include "LuaRunningSceneTest.h"
#include "base/SizeCaps.h"
#include "scripting/LuaUiManualBindings.h"

namespace gxtest {
namespace {

class LuaTreeDepthTest : public LuaRunningSceneTest {
protected:
    void SetUp() override {
        LuaRunningSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        gx::registerUiManualBindings(L);
        run("kinds = {\n"
            "  node = {make = function() return gx.Node:create() end,\n"
            "    add = function(h, c) h:addChild(c) end},\n"
            "  sprite = {make = function() return gx.Sprite:create() end,\n"
            "    add = function(h, c) h:addChild(c, 1, 'segment') end},\n"
            "  protected = {make = function() return gx.ProtectedNode:create() end,\n"
            "    add = function(h, c) h:addProtectedChild(c) end},\n"
            "  layout = {make = function() return gxui.Layout:create() end,\n"
            "    add = function(h, c) h:addChild(c) end},\n"
            "}\n"
            "-- Adds up to `count` segments, each below the last; answers the adds made and the error.\n"
            "function grow(kind, tail, count)\n"
            "  for i = 1, count do\n"
            "    local segment = kind.make()\n"
            "    local ok, message = pcall(kind.add, tail, segment)\n"
            "    if not ok then return i - 1, message end\n"
            "    tail = segment\n"
            "  end\n"
            "  return count, 'no error'\n"
            "end");
    }
    void step() {
        director->mainLoop(0.02f);
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    }
};

} // namespace

TEST_F(LuaTreeDepthTest, AChainStopsAtTheCapAndTheTreeThatStandsWalksAndGoes) {
    const std::string levelsBelowTheScene = std::to_string(gx::SizeCaps::kTreeDepth - 1);
    for (const char* kind : {"node", "sprite", "protected", "layout"}) {
        SCOPED_TRACE(kind);
        // Downwards from the running scene: the scene is the first level.
        run(std::string("kind = kinds.") + kind +
            "\n"
            "root = kind.make(); scene:addChild(root)\n"
            "made, message = grow(kind, root, 100000)\n"
            "tail = root; while true do\n"
            "  local below = tail:getChildrenCount() > 0 and tail:getChildren()[1]\n"
            "    or (tail.getProtectedChildren and tail:getProtectedChildren()[1])\n"
            "  if not below then break end\n"
            "  tail = below\n"
            "end");
        EXPECT_EQ(eval("return made + 1"), levelsBelowTheScene);
        const std::string message = eval("return message");
        EXPECT_NE(message.find("the tree would be deeper than the cap of " +
                               std::to_string(gx::SizeCaps::kTreeDepth) + " levels (SizeCaps::kTreeDepth)"),
                  std::string::npos)
            << message;
        // Visited and drawn, dispatched to through the scene graph's order, reordered at both
        // ends, searched, and cloned.
        run("poked = 0\n"
            "listener = gx.EventListenerCustom:create('poke', function() poked = poked + 1 end)\n"
            "director:getEventDispatcher():addEventListenerWithSceneGraphPriority(listener, tail)");
        step();
        run("director:getEventDispatcher():dispatchEvent(gx.EventCustom:new('poke'))\n"
            "tail:setLocalZOrder(3); root:setLocalZOrder(2); tail:setGlobalZOrder(1)\n"
            "director:getEventDispatcher():dispatchEvent(gx.EventCustom:new('poke'))\n"
            "found = 0; root:enumerateChildren('//.*', function() found = found + 1; return false end)");
        step();
        EXPECT_EQ(eval("return poked"), "2");
        if (std::string(kind) == "layout") {
            // The copy is as deep as the original: the scene takes it, one level down refuses it.
            EXPECT_EQ(eval("copy = root:clone(); scene:addChild(copy); return copy:getParent() == scene"),
                      "true");
            const std::string nested = eval("root:addChild(root:clone())");
            EXPECT_NE(nested.find("(SizeCaps::kTreeDepth)"), std::string::npos) << nested;
        }
        // Removed (exit and cleanup walk it), then destroyed.
        run("director:getEventDispatcher():removeEventListener(listener); listener = nil\n"
            "root:removeFromParent(); if copy then copy:removeFromParent() end\n"
            "root = nil; tail = nil; copy = nil; collectgarbage()");
        step();
        step();

        // Upwards, each new segment holding the chain so far: it stands alone at the cap, and
        // the running scene refuses it.
        run(std::string("kind = kinds.") + kind +
            "\n"
            "chain = kind.make(); made = 1\n"
            "for i = 1, 100000 do\n"
            "  local segment = kind.make()\n"
            "  if not pcall(kind.add, segment, chain) then break end\n"
            "  chain = segment; made = made + 1\n"
            "end\n"
            "joined = pcall(scene.addChild, scene, chain)");
        EXPECT_EQ(eval("return made, joined"), std::to_string(gx::SizeCaps::kTreeDepth) + " false");
        run("chain = nil; collectgarbage()");
        step();
    }
}

// A node at the last level the cap allows makes children of its own later (a label's letters
// and underline, a layout's background): the cap refuses each with an error for the script,
// and the node keeps no pointer to what it was refused, so the frames that draw it read
// nothing freed.
TEST_F(LuaTreeDepthTest, AChildTheEngineAddsPastTheCapLeavesNothingBehind) {
    run("root = gx.Node:create(); scene:addChild(root)\n"
        "grow(kinds.node, root, " +
        std::to_string(gx::SizeCaps::kTreeDepth - 3) +
        ")\n"
        "tail = root; while tail:getChildrenCount() > 0 do tail = tail:getChildren()[1] end\n"
        "label = gx.Label:createWithTTF('abc', '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 20)\n"
        "tail:addChild(label)\n"
        "layout = gxui.Layout:create(); tail:addChild(layout)");
    ASSERT_EQ(eval("return label:getParent() == tail and layout:getParent() == tail"), "true");
    for (const char* call :
         {"label:enableUnderline()", "label:enableStrikethrough()", "label:getLetter(1)",
          "layout:setBackGroundImage('sprites/any.png')", "layout:setBackGroundColorType(1)",
          "layout:setBackGroundColorType(2)", "layout:setBackGroundImageScale9Enabled(true)"}) {
        SCOPED_TRACE(call);
        const std::string message = eval(std::string("local ok, message = pcall(function() ") + call +
                                         " end)\n"
                                         "return ok and 'no error' or tostring(message)");
        EXPECT_NE(message.find("(SizeCaps::kTreeDepth)"), std::string::npos) << message;
        EXPECT_EQ(eval("return label:getChildrenCount() + #layout:getProtectedChildren()"), "0");
        // Drawn after the pool freed what was refused.
        step();
        step();
    }
    run("root:removeFromParent(); root = nil; tail = nil; label = nil; layout = nil; collectgarbage()");
    step();
}

} // namespace gxtest
