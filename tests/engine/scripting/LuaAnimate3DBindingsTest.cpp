// "gx.Animation3D" and "gx.Animate3D" from scripts, and the key-frame record a script
// reads from the "gx.EventCustom" it receives.

#include "2d/Node.h"
#include "ScriptingTestSupport.h"
#include "actions/Animate3D.h"
#include "event/EventCustom.h"
#include "scripting/ScriptObjectConversions.h"

namespace gxtest {

namespace {

// Provides one animation file with a two second "sweep" of a single bone, and an empty calls list
// for the scripts to fill.
class LuaAnimate3DBindingsTest : public ScriptingTest {
protected:
    void SetUp() override {
        ScriptingTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it has to be
        // checked here before its state is used.
        if (HasFatalFailure())
            return;
        writeFile("bundle/arm.c3t", R"({"version": "0.3", "animations": [
          {"id": "sweep", "length": 2.0, "bones": [{"boneId": "upper", "keyframes": [
            {"keytime": 0.0, "rotation": [0, 0, 0, 1]}, {"keytime": 1.0, "rotation": [0, 0, 1, 0]}]}]}]})");
        run("calls = {}");
    }
};

} // namespace

TEST_F(LuaAnimate3DBindingsTest, ScriptsLoadAnimationsAndBuildActions) {
    // Frames 15 to 45 last 1 second at the default rate, 30 frames a second, and 0.5 at 60. The
    // last action covers 1 second of the animation; a speed of -2 plays it backwards in 0.5, so
    // the duration stays positive. An unknown id gives nil and a log line.
    run("local sweep = gx.Animation3D:create('arm.c3t', 'sweep')\n"
        "calls[#calls + 1] = sweep:getDuration()\n"
        "calls[#calls + 1] = tostring(gx.Animation3D:create('arm.c3t', 'jump'))\n"
        "calls[#calls + 1] = gx.Animate3D:createWithFrames(sweep, 15, 45):getDuration()\n"
        "calls[#calls + 1] = gx.Animate3D:createWithFrames(sweep, 15, 45, 60):getDuration()\n"
        "local action = gx.Animate3D:create(sweep, 0.5, 1)\n"
        "action:setSpeed(-2)\n"
        "action:setKeyFrameUserInfo(3, {name = 'three'})\n"
        "calls[#calls + 1] = action:getSpeed() .. ' ' .. action:getDuration()\n");
    EXPECT_EQ(calls(), "2|nil|1|0.5|-2 0.5");
    EXPECT_TRUE(logged("Animation3D: " + _dir + "/bundle/arm.c3t: no animation \"jump\""));
}

TEST_F(LuaAnimate3DBindingsTest, ListenersReadTheKeyFrameRecord) {
    gx::RefPtr<gx::Node> node(gx::Node::create());
    gx::ValueMap userInfo;
    userInfo["name"] = gx::Value("mid");
    // The event is given only the address of this record, so the record, its node and its map must
    // outlive the loop below.
    gx::Animate3DDisplayedEventInfo info{30, node.get(), &userInfo};
    gx::EventCustom keyFrame("GXAnimate3DDisplayedNotification");
    keyFrame.setUserData(&info);
    // Carries the same data under another name. The script must get nil for it: the record is
    // recognised by the event's name, not by the pointer.
    gx::EventCustom other("other");
    other.setUserData(&info);
    gx::object_to_luaval(_luaState, "gx.Node", node.get());
    lua_setglobal(_luaState, "node");
    for (gx::EventCustom* event : {&keyFrame, &other}) {
        gx::object_to_luaval(_luaState, "gx.EventCustom", event);
        lua_setglobal(_luaState, "event");
        // Comparing target with the global node checks that the script gets the same object back.
        run("local r = event:getAnimate3DDisplayedInfo()\n"
            "calls[#calls + 1] = r and (r.frame .. ' ' .. r.userInfo.name .. ' ' .. tostring(r.target == "
            "node))"
            " or 'nil'");
    }
    EXPECT_EQ(calls(), "30 mid true|nil");
}

} // namespace gxtest
