// The setters that replace a script handler let go of the one they replace: a game that sets
// its listeners again on every frame keeps one function each, not one a call. So do the
// callbacks an object drops with itself.

#include <string>

#include <lua.hpp>

#include "services/ServicesTestSupport.h"
#include "base/AutoreleasePool.h"
#include "game/Vostel.h"
#include "game/services/KelDeviceStatusListener.h"
#include "game/services/KelNetworkUtil.h"
#include "io/ResourceManager.h"
#include "nxf/mq/CBigMessageQueue.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"

namespace gametest {
namespace {

class ReplacedScriptHandlersTest : public ScriptServicesTest {
protected:
    void TearDown() override {
        // The process-wide services let go of the test's functions.
        Vostel::getInstance()->clearEnterForeBackGroundEventListener();
        KelNetworkUtil::getInstance()->removeNetworkStatusEventListener();
        KelDeviceStatusListener* device = KelDeviceStatusListener::getInstance();
        device->removeScreenOrientationEventListener();
        device->removeReceiveMemoryWarningEventListener();
        device->removeLifecycleEventListener();
        gx::ResourceManager::getInstance()->addDownloadResEventHandler(nullptr);
        nxe::CBigMessageQueue::instance()->registerHandler(kMessageId, nxf::CHandle<nxf::IMessageHandler>());
        ScriptServicesTest::TearDown();
        // The test's sprite makes the program caches, here without a GL context: a later GL
        // test must not find programs compiled in none.
        gx::GLProgramStateCache::destroyInstance();
        gx::GLProgramCache::destroyInstance();
    }

    // The script functions kept under handler ids.
    size_t functionsKept() {
        run("kept = 0 for _ in pairs(debug.getregistry().toluafix_refid_function_mapping) do kept = kept + 1 "
            "end");
        lua_getglobal(L, "kept");
        const auto count = static_cast<size_t>(lua_tointeger(L, -1));
        lua_settop(L, 0);
        return count;
    }

    static constexpr int kMessageId = 7707;
};

TEST_F(ReplacedScriptHandlersTest, ASetterCalledAgainAndAgainKeepsOneFunction) {
    run("sprite = gx.Sprite:create() sprite:retain()\n"
        "spx = kel.SPX_Sprite:create() spx:retain()\n"
        "effect = kel.FxEffect:create('none.json') effect:retain()\n"
        "player = gxexp.VideoPlayer:create() player:retain()");
    const std::string setters[] = {
        "kel.Vostel:getInstance():addEnterForeBackGroundEventListener(f)",
        "KelNetworkUtil:getInstance():addNetworkStatusEventListener(f)",
        "ResourceManager:getInstance():addDownloadResEventHandler(f)",
        "KelDeviceStatusListener:getInstance():addScreenOrientationEventListener(f)",
        "KelDeviceStatusListener:getInstance():addReceiveMemoryWarningEventListener(f)",
        "KelDeviceStatusListener:getInstance():addLifecycleEventListener(f)",
        "sprite:registerUpdateEndHandle(f)",
        "spx:addFrameEventHandler(f, 'run', 2)",
        "spx:addClickEventHandler(f)",
        "spx:addLoadedDataEventHandler(f)",
        "spx:addLoadedImageEventHandler(f)",
        "spx:addEachFrameEventHandler(f)",
        "spx:addTouchEventHandler(f)",
        "effect:insertCallBack(3, f)",
        "effect:setEndCallBack(f)",
        "effect:setShakeCallBack(f)",
        "player:addEventListener(f)",
        "NXELuaMessageHandler:registerHandler(f, " + std::to_string(kMessageId) + ")",
    };
    for (const std::string& setter : setters) {
        SCOPED_TRACE(setter);
        run("function set(f) " + setter + " end\nset(function() end)");
        const size_t once = functionsKept();
        run("for i = 1, 50 do set(function() end) end");
        EXPECT_EQ(functionsKept(), once);
    }
    // The objects' own callbacks go with them.
    const size_t kept = functionsKept();
    run("sprite:release() spx:release() effect:release() player:release()\n"
        "sprite, spx, effect, player = nil, nil, nil, nil collectgarbage()");
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_LT(functionsKept(), kept);
}

// An action's step function is let go of with the last copy of the action.
TEST_F(ReplacedScriptHandlersTest, AnActionsStepFunctionGoesWithTheAction) {
    run("collectgarbage()");
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    const size_t before = functionsKept();
    run("for i = 1, 50 do local a = gx.ActionFloat:create(1, 0, 1, function() end) a:clone() a:reverse() "
        "end\n"
        "collectgarbage()");
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(functionsKept(), before);
}

} // namespace
} // namespace gametest
