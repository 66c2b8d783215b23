// An action stepped inside another that runs (an ease, a sequence, a spawn, a repeat, a speed)
// is not run on a second node: the outer action would step it into that node after it is
// freed. Run under the sanitizer: a write into the freed node fails.
#include <string>

#include "LuaRunningSceneTest.h"

namespace gxtest {
namespace {

class LuaInnerActionsTest : public LuaRunningSceneTest {
protected:
    void SetUp() override {
        LuaRunningSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        run("function twoNodes()\n"
            "  first = gx.Node:create(); second = gx.Node:create(); scene:addChild(first); "
            "scene:addChild(second)\n"
            "  inner = gx.MoveBy:create(10, {x = 100, y = 0}); inner:retain()\n"
            "end");
    }

    // Frames of a fixed length, so the actions' times are known.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            director->mainLoop(1.0f / 60);
            gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        }
    }
};

const char* const kRefused = "ActionManager: the action runs on a node already; run a clone on another";

} // namespace

// Each outer kind runs on the first node; its inner action, run on the second, is refused, and
// once the second node is gone the first goes on moving.
TEST_F(LuaInnerActionsTest, AnInnerActionOfARunningActionIsNotRunOnASecondNode) {
    const struct {
        const char* name;
        const char* outer;
    } cases[] = {
        {"ease", "gx.EaseIn:create(inner, 2)"},
        {"sequence", "gx.Sequence:create(inner, gx.DelayTime:create(1))"},
        {"spawn", "gx.Spawn:create(gx.DelayTime:create(1), inner)"},
        {"spawn, the shorter one", "gx.Spawn:create(gx.DelayTime:create(20), inner)"},
        {"repeat", "gx.Repeat:create(inner, 3)"},
        {"repeat forever", "gx.RepeatForever:create(inner)"},
        {"speed", "gx.Speed:create(inner, 2)"},
        {"an ease in a sequence in a repeat",
         "gx.RepeatForever:create(gx.Sequence:create(gx.EaseOut:create(inner, 2), gx.DelayTime:create(1)))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loggedLines().clear();
        run(std::string("twoNodes(); first:runAction(") + c.outer + ")");
        frames(2);
        run("second:runAction(inner); x = first:getPositionX()");
        EXPECT_TRUE(logged(kRefused));
        EXPECT_EQ(eval("return second:getNumberOfRunningActions()"), "0");
        run("second:removeFromParent(); second = nil; collectgarbage()");
        frames(3);
        EXPECT_EQ(eval("return first:getPositionX() ~= x, first:getNumberOfRunningActions()"), "true 1");
        run("first:removeFromParent(); inner:release(); first = nil; inner = nil; collectgarbage()");
        frames(1);
    }
}

// An inner action no running action steps any more runs anywhere, as any action does.
TEST_F(LuaInnerActionsTest, AnInnerActionLetGoByItsOuterActionRunsElsewhere) {
    const struct {
        const char* name;
        const char* setup;
        const char* letGo;
    } cases[] = {
        {"finished by its sequence",
         "inner:release(); inner = gx.MoveBy:create(0.02, {x = 1, y = 0}); inner:retain()\n"
         "first:runAction(gx.Sequence:create(inner, gx.DelayTime:create(10)))",
         ""},
        {"its sequence stopped from its node",
         "first:runAction(gx.Sequence:create(inner, gx.DelayTime:create(1)))", "first:stopAllActions()"},
        {"its repeat stopped", "outer = gx.RepeatForever:create(inner); first:runAction(outer)",
         "outer:stop()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loggedLines().clear();
        run("twoNodes(); outer = nil");
        run(c.setup);
        frames(3);
        run(c.letGo);
        run("second:runAction(inner)");
        EXPECT_FALSE(logged(kRefused));
        EXPECT_EQ(eval("return second:getNumberOfRunningActions()"), "1");
        run("first:removeFromParent(); second:removeFromParent(); inner:release()\n"
            "first = nil; second = nil; inner = nil; outer = nil; collectgarbage()");
        frames(1);
    }
}

} // namespace gxtest
