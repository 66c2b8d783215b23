// A script error can be raised at any allocation: a finalizer (a proxy's __gc) runs there and
// its error goes on from the allocation. Raised while the engine pushes a handler's arguments
// inside a bound call, it unwinds through the engine's calls to the script's pcall: the state
// those calls set (a child on its way out, a pass under way, a walk over a list) is put back,
// so the tree can still be changed afterwards.
#include <string>

#include "LuaRunningSceneTest.h"

namespace gxtest {
namespace {

class LuaUnwindingErrorsTest : public LuaRunningSceneTest {
protected:
    // Runs `call` with a collector that finishes a cycle at every allocation check, after
    // arming a finalizer that raises: a handler the call runs lets go of `bomb`, its last
    // reference, so the engine's next push runs it. Answers the error the call raised.
    std::string callWithFinalizerError(const std::string& call) {
        run("bomb = newproxy(true)\n"
            "getmetatable(bomb).__gc = function() error('finalizer error') end");
        const std::string message =
            eval("collectgarbage('setpause', 0); collectgarbage('setstepmul', 1000000); collectgarbage()\n"
                 "local ok, message = pcall(function() " +
                 call +
                 " end)\n"
                 "collectgarbage('setpause', 200); collectgarbage('setstepmul', 200)\n"
                 "return ok and 'no error' or tostring(message)");
        run("if bomb then getmetatable(bomb).__gc = function() end end\n"
            "bomb = nil; collectgarbage()");
        return message;
    }
};

} // namespace

// The child's exit handler drops the proxy; the push of the cleanup handler's argument runs
// its finalizer, whose error unwinds through the removal. The child has exited: a second
// removal takes it out, and it can join a parent again.
TEST_F(LuaUnwindingErrorsTest, ARemovalUnwoundByAnErrorCanBeAskedAgain) {
    run("parent = gx.Node:create(); scene:addChild(parent)\n"
        "child = gx.Node:create(); parent:addChild(child)\n"
        "events = {}\n"
        "child:registerScriptHandler(function(e)\n"
        "  events[#events + 1] = e\n"
        "  if e == 'exit' then bomb = nil end\n"
        "end)");
    const std::string message = callWithFinalizerError("parent:removeChild(child, true)");
    EXPECT_NE(message.find("finalizer error"), std::string::npos) << message;
    run("parent:removeChild(child, true)");
    EXPECT_EQ(eval("return child:getParent() == nil, parent:getChildrenCount()"), "true 0");
    run("scene:addChild(child)");
    EXPECT_EQ(eval("return child:getParent() == scene, child:isRunning()"), "true true");
    // Exits and cleans up again on its way out: no pass stayed marked as under way.
    run("events = {}; child:removeFromParent()");
    EXPECT_EQ(eval("return table.concat(events, ' ')"), "exitTransitionStart exit cleanup");
    run("parent:removeFromParent(); parent = nil; child = nil; collectgarbage()");
    frame();
}

} // namespace gxtest
