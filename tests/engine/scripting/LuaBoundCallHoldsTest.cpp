// A bound call holds its receiver and its object arguments until it returns: a handler the
// call runs frees one of them (the only other holder lets it go), and the call goes on with
// it. Run under the sanitizer: a read of the freed object fails.
#include <cctype>
#include <string>

#include "LuaRunningSceneTest.h"
#include "scripting/LuaUiManualBindings.h"

namespace gxtest {
namespace {

struct HoldCase {
    const char* name;
    const char* setup; // runs before a frame: what only the scene holds
    const char* call;  // the bound call whose handler frees what it was given
    const char* after; // what the handler did, seen after the call
    const char* expected;
};

const HoldCase kHoldCases[] = {
    // Generated method: the child's enter handler takes the layout out of the scene while
    // the layout's addChild runs.
    {"generated method, enter handler frees the receiver",
     "layout = gxui.Layout:create(); scene:addChild(layout)",
     "local child = gx.Node:create()\n"
     "child:registerScriptHandler(function(e) if e == 'enter' then layout:removeFromParent() end end)\n"
     "layout:addChild(child)",
     "return (pcall(function() return layout:getParent() end))", "false"},
    // Hand-written method: the old stencil's exit handler takes the clipping node out of the
    // scene while setStencil is between the old stencil and the new one.
    {"hand-written method, exit handler frees the receiver",
     "clip = gx.ClippingNode:create(); scene:addChild(clip)\n"
     "local old = gx.Node:create()\n"
     "old:registerScriptHandler(function(e) if e == 'exit' then clip:removeFromParent() end end)\n"
     "clip:setStencil(old)",
     "clip:setStencil(gx.Node:create())", "return (pcall(function() return clip:getParent() end))", "false"},
    // The old button's listener, told of its deselection, takes the new button out of the
    // group and the scene, its two holders, before the group selects it.
    {"listener frees an argument",
     "group = gxui.RadioButtonGroup:create(); scene:addChild(group)\n"
     "for i = 1, 2 do\n"
     "  local button = gxui.RadioButton:create()\n"
     "  scene:addChild(button); group:addRadioButton(button)\n"
     "end\n"
     "group:setSelectedButtonWithoutEvent(0)\n"
     "group:getRadioButtonByIndex(0):addEventListener(function()\n"
     "  local other = group:getRadioButtonByIndex(1)\n"
     "  group:removeRadioButton(other); other:removeFromParent()\n"
     "end)",
     "group:setSelectedButtonWithoutEvent(group:getRadioButtonByIndex(1))",
     "return group:getNumberOfRadioButtons()", "1"},
    // The same listener takes the group itself out of the scene.
    {"listener frees the receiver",
     "group = gxui.RadioButtonGroup:create(); scene:addChild(group)\n"
     "for i = 1, 2 do\n"
     "  local button = gxui.RadioButton:create()\n"
     "  scene:addChild(button); group:addRadioButton(button)\n"
     "end\n"
     "group:setSelectedButtonWithoutEvent(0)\n"
     "group:getRadioButtonByIndex(0):addEventListener(function() group:removeFromParent() end)",
     "group:setSelectedButtonWithoutEvent(group:getRadioButtonByIndex(1))",
     "return (pcall(function() return group:getParent() end))", "false"},
};

class LuaBoundCallHoldsTest : public LuaRunningSceneTest, public ::testing::WithParamInterface<HoldCase> {
protected:
    void SetUp() override {
        LuaRunningSceneTest::SetUp();
        if (!HasFatalFailure())
            gx::registerUiManualBindings(L);
    }
};

} // namespace

TEST_P(LuaBoundCallHoldsTest, TheCallGoesOnWithWhatItsHandlerFreed) {
    const HoldCase& c = GetParam();
    run(c.setup);
    frame();
    run(std::string(c.call) + "\ndone = true");
    EXPECT_EQ(eval("return done"), "true");
    // What the handler let go lived until the call's end, and went then: a freed receiver's
    // script value reads as a freed object.
    EXPECT_EQ(eval(c.after), c.expected);
    frame();
    run("layout = nil; clip = nil; group = nil; done = nil; collectgarbage()");
    frame();
}

using LuaDyingObjectTest = LuaRunningSceneTest;

// A TTF label's destructor removes its letters and children with cleanup; a child's cleanup
// handler calls the label, or hands it to a call. Holding it would revive an object whose count
// is already 0 and free it twice: the call is refused as on a freed object, and the handler goes
// on.
TEST_F(LuaDyingObjectTest, ACallGivenAParentBeingDestroyedIsAScriptError) {
    const struct {
        const char* call;
        const char* error;
    } cases[] = {
        {"label:getTag()", "invalid 'cobj' in function 'lua_gx_Node_getTag'"},
        {"gx.Node:create():addChild(label)", "gx.Node:addChild: argument 1 is an object being destroyed"},
        // In a list: the list would retain it, and the parked delete free it under the list.
        {"director:getActionManager():resumeTargets({gx.Node:create(), label})",
         "(a gx.Node, in a list or table too) is being destroyed; it is not taken"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        run(std::string("label = gx.Label:createWithTTF('ab', "
                        "'/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 20)\n"
                        "scene:addChild(label)\n"
                        "local child = gx.Node:create(); label:addChild(child)\n"
                        "child:registerScriptHandler(function(e)\n"
                        "  if e ~= 'cleanup' or seen then return end\n"
                        "  local ok, message = pcall(function() return ") +
            c.call +
            " end)\n"
            "  seen = ok and 'no error' or tostring(message)\n"
            "  after = true\n"
            "end)");
        frame();
        run("label:removeFromParentAndCleanup(false)");
        frame();
        EXPECT_EQ(eval("return after"), "true");
        EXPECT_NE(eval("return seen").find(c.error), std::string::npos) << eval("return seen");
        run("label = nil; seen = nil; after = nil; collectgarbage()");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LuaBoundCallHoldsTest, ::testing::ValuesIn(kHoldCases),
                         [](const ::testing::TestParamInfo<HoldCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace gxtest
