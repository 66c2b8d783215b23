// Integers a script passes to hand-written bindings: a number past an int, NaN or out of the
// range the call names is an error naming the call and the argument; one in range works as
// before.
#include <string>

#include "2d/Scene.h"
#include "GLScriptingTestSupport.h"
#include "director/Director.h"
#include "scripting/LuaWebSocket.h"
#include "scripting/ScriptObjectConversions.h"

namespace gxtest {
namespace {

struct IntRow {
    const char* code;   // uses the globals the fixture makes
    const char* answer; // what eval gives: the values returned, or "error: <text>"
};

// Globals: socket (a WebSocket with no address), request (an XMLHttpRequest), layer (a layer
// on the running scene), handlers (the handler manager), f.
class LuaIntArgumentsTest : public GLScriptingTest {
protected:
    void SetUp() override {
        GLScriptingTest::SetUp();
        if (HasFatalFailure())
            return;
        gx::registerNetworkModule(L);
        scene = gx::Scene::create();
        director->runWithScene(scene);
        gx::object_to_luaval(L, "gx.Scene", scene);
        lua_setglobal(L, "scene");
        run("socket = gx.WebSocket:create('')\n"
            "request = gx.XMLHttpRequest:new()\n"
            "layer = gx.Layer:create(); scene:addChild(layer)\n"
            "handlers = ScriptHandlerMgr:getInstance()\n"
            "function f() end");
    }
    void TearDown() override {
        run("socket = nil; request = nil; collectgarbage()");
        if (scene != nullptr)
            scene->removeAllChildren();
        GLScriptingTest::TearDown();
    }

    gx::Scene* scene = nullptr;
};

} // namespace

TEST_F(LuaIntArgumentsTest, NumbersOutsideTheirRangeAreErrors) {
    const IntRow rows[] = {
        // Handler kinds of a WebSocket: 0 to 3, the binding adds 16 (2147483647 + 16 overflowed).
        {"socket:registerScriptHandler(f, 2147483647)",
         "error: gx.WebSocket:registerScriptHandler: argument 'kind' is 2147483647, outside 0 to 3"},
        {"socket:registerScriptHandler(f, -2147483649)",
         "error: gx.WebSocket:registerScriptHandler: argument 'kind' is -2147483649, outside 0 to 3"},
        {"socket:registerScriptHandler(f, 0/0)",
         "error: gx.WebSocket:registerScriptHandler: argument 'kind' is nan, outside 0 to 3"},
        {"socket:unregisterScriptHandler(2147483648)",
         "error: gx.WebSocket:unregisterScriptHandler: argument 'kind' is 2147483648, outside 0 to 3"},
        {"socket:registerScriptHandler(f, 3); socket:unregisterScriptHandler(3); return 'kept'", "kept"},
        // Handler types through the manager's table: any int.
        {"handlers:registerScriptHandler(layer, f, 1e300)",
         "error: ScriptHandlerMgr:registerScriptHandler: argument 'type' is 1e+300, outside -2147483648 to "
         "2147483647"},
        {"handlers:unregisterScriptHandler(layer, -1e300)",
         "error: ScriptHandlerMgr:unregisterScriptHandler: argument 'type' is -1e+300, outside -2147483648 "
         "to 2147483647"},
        // A layer's touch priority and mode.
        {"layer:registerScriptTouchHandler(f, false, 4294967296)",
         "error: gx.Layer:registerScriptTouchHandler: argument 'priority' is 4294967296, outside -2147483648 "
         "to 2147483647"},
        {"layer:setTouchMode(1/0)",
         "error: gx.Layer:setTouchMode: argument 'mode' is inf, outside -2147483648 to 2147483647"},
        {"layer:registerScriptTouchHandler(f, false, -5); layer:setTouchMode(1); return layer:getTouchMode()",
         "1"},
        // Request fields.
        {"request.responseType = 1e10",
         "error: gx.XMLHttpRequest.responseType: argument 'value' is 10000000000, outside -2147483648 to "
         "2147483647"},
        {"request.timeout = -1", "error: gx.XMLHttpRequest.timeout: argument 'value' is -1, outside 0 to "
                                 "2147483647"},
        {"request.timeout = 30; request.responseType = 1; return request.timeout, request.responseType",
         "30 1"},
        // An entry id that names no entry unschedules nothing.
        {"local s = gx.Director:getInstance():getScheduler(); s:unscheduleScriptEntry(-1e300); "
         "s:unscheduleScriptEntry(nil); return 'kept'",
         "kept"},
    };
    for (const IntRow& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(eval(row.code), row.answer);
    }
}

} // namespace gxtest
