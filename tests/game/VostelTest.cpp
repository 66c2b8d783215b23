#include <chrono>
#include <optional>
#include <thread>

#include <lua.hpp>
#include <unistd.h>

#include "GameTestSupport.h"
#include "audio/AudioEngine.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "base/ScriptEngineHolder.h"
#include "event/EventDispatcher.h"
#include "game/ScriptPackageStore.h"
#include "game/rmi/CLuaSessionManager.h"
#include "game/rmi/RMIPollTarget.h"
#include "game/Vostel.h"
#include "game/services/TamAudioManager.h"
#include "game/services/TamCameraManager.h"
#include "game/services/TamPushNotificationCenter.h"
#include "network/HttpClient.h"
#include "nxf/reactor/CReactor.h"
#include "scripting/LuaEngine.h"
#include "scripting/ScriptRefMaps.h"
#include "base/RefPtr.h"
#include "scheduler/Scheduler.h"
#include "support/LoopbackListener.h"

namespace gametest {
namespace {

class VostelTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        director = gx::Director::getInstance();
    }

    void TearDown() override {
        vostel()->stopRMINetwork();
        vostel()->clearEnterForeBackGroundEventListener();
        TamPushNotificationCenter::destroyInstance();
        TamAudioManager::destroyInstance();
        TamCameraManager::destroyInstance();
        gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
        if (gx::LuaEngine::hasInstance())
            delete gx::LuaEngine::getInstance();
        // The stack is autoreleased: its state closes when the pool is cleared.
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        gx::network::HttpClient::destroyInstance();
        ScriptPackageStore::destroyInstance();
        gx::Director::getInstance()->runPurification([] {});
        gx::Director::getInstance()->mainLoop();
        GameTest::TearDown();
    }

    static Vostel* vostel() { return Vostel::getInstance(); }

    // Runs the controller with stdout and stderr captured together.
    int runCaptured(std::string& output) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int result = vostel()->run();
        output = testing::internal::GetCapturedStdout();
        output += testing::internal::GetCapturedStderr();
        return result;
    }

    lua_State* state() { return gx::LuaEngine::getInstance()->getLuaStack()->getLuaState(); }

    // A game whose services tell the scripts what they hear, in the global "heard".
    void runListeningGame() {
        writeBytes(
            bundlePath() + "PelvarnS_arm64",
            package({{"Main", "heard = {}\n"
                              "local function hear(what) heard[#heard + 1] = what end\n"
                              "TamPushNotificationCenter:getInstance():registerNotificationHandle("
                              "function(t) hear('push ' .. tostring(t.flag)) end)\n"
                              "TamAudioManager:getInstance():registerPlayHandler("
                              "function(t) hear('play ' .. tostring(t.playOK)) end)\n"
                              "local device = KelDeviceStatusListener:getInstance()\n"
                              "device:addReceiveMemoryWarningEventListener(function() hear('memory') end)\n"
                              "device:addLifecycleEventListener(function(n) hear('life ' .. n) end)\n"
                              "TamCameraManager:getInstance():registerCapturedHandler(function() end)"}}));
        std::string output;
        runCaptured(output);
    }
    // A soft restart asked by the game and the frame that carries it out, its output dropped.
    void softRestart() {
        gx::LuaEngine::getInstance()->executeString("kel.Vostel:getInstance():purgeGame()");
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        gx::Director::getInstance()->mainLoop();
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
    }
    // Dispatches each service's event on the Director of the moment; what the scripts heard.
    std::string heardEvents() {
        gx::EventDispatcher* dispatcher = gx::Director::getInstance()->getEventDispatcher();
        dispatcher->setEnabled(true);
        int lifecycle = 4;
        dispatcher->dispatchCustomEvent("US_APP_WILL_RESIGN_ACTIVE");
        dispatcher->dispatchCustomEvent("onPlayEnd");
        dispatcher->dispatchCustomEvent("DEVICE_RECEIVE_MEMORY_WARNING");
        dispatcher->dispatchCustomEvent("DEVICE_LIFECYCLE_CHANGED", &lifecycle);
        lua_State* L = state();
        luaL_dostring(L, "return table.concat(heard, '|')");
        const std::string heard = lua_isstring(L, -1) ? lua_tostring(L, -1) : "no heard table";
        lua_settop(L, 0);
        return heard;
    }

    gx::Director* director = nullptr;
};

size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(VostelTest, VersionFileDecidesWhetherDownloadedPackagesGo) {
    struct Case {
        const char* name;
        std::optional<std::string> stored; // none: no version file
        bool changed;
        const char* from;
    };
    const Case cases[] = {
        {"first start", std::nullopt, true, ""},
        {"same version", std::string("{ \"appVersion\" : \"2.0\" }"), false, ""},
        {"older version", std::string("{\"appVersion\":\"1.0\"}"), true, "1.0"},
        {"array", std::string("[\"2.0\"]"), true, ""},
        {"number", std::string("{\"appVersion\":2}"), true, ""},
        {"unparsable", std::string("{oops"), true, ""},
    };
    const std::string versionFile = vostel()->getVersionFilePath();
    const std::string package = vostel()->getUpdatePath() + "PelvarnU3_arm64";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearFolder(root() + "/data");
        gx::FileUtils::destroyInstance();
        writeBytes(package, "old");
        if (c.stored)
            writeBytes(versionFile, *c.stored);

        testing::internal::CaptureStderr();
        EXPECT_TRUE(vostel()->checkAppVersion());
        const std::string log = testing::internal::GetCapturedStderr();

        EXPECT_EQ(gx::FileUtils::getInstance()->getSearchPaths().front(), vostel()->getUpdatePath());
        EXPECT_EQ(std::filesystem::exists(package), !c.changed);
        EXPECT_EQ(readBytes(versionFile), c.changed ? std::string("{\"appVersion\":\"2.0\"}") : *c.stored);
        // A first start writes the file without a word: there was no version to change.
        const std::string line = std::string("----app version changed!--from:") + c.from + " to:2.0";
        EXPECT_EQ(log.find(line) != std::string::npos, c.changed && c.stored.has_value()) << log;
        EXPECT_FALSE(std::filesystem::exists(versionFile + ".tmp"));
    }
}

TEST_F(VostelTest, RunRequiresTheEntryModulesFromThePackagesInOrder) {
    gx::FileUtils::getInstance()->setLanguage("zh");
    gx::FileUtils::getInstance()->setLanguageBase("en");
    writeBytes(bundlePath() + "PelvarnS_arm64",
               package({{"Agent", "LuaLog('Agent', require('ui/Button'), require('ui.Label'))"},
                        {"CodeRename", "error('CodeRename fails')"},
                        {"Main", "LuaLog('Main')"},
                        {"zh.ui.Button", "return 'zh button'"},
                        {"en.ui.Button", "return 'en button'"},
                        {"en.ui.Label", "return 'en label'"}}));
    std::string output;
    runCaptured(output);
    EXPECT_NE(output.find("******** VosTel run **********"), std::string::npos);
    const size_t agent = output.find("[lua-log] Agent zh button en label");
    const size_t main = output.find("[lua-log] Main");
    ASSERT_NE(agent, std::string::npos) << output;
    EXPECT_LT(agent, main) << "a failing CodeRename does not stop Main";
    EXPECT_EQ(gx::ScriptEngineHolder::getInstance()->getScriptEngine(), gx::LuaEngine::getInstance());

    // Loaded modules leave the store; asked again, the fallback and then the next loader
    // have their turn.
    EXPECT_EQ(ScriptPackageStore::getInstance()->find("zh.ui.Button"), nullptr);
    EXPECT_NE(ScriptPackageStore::getInstance()->find("en.ui.Button"), nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    gx::LuaEngine::getInstance()->executeString(
        "package.loaded['ui/Button'] = nil LuaLog(require('ui/Button'))\n"
        "package.loaded['ui/Button'] = nil\n"
        "local ok, message = pcall(require, 'ui/Button')\n"
        "LuaLog(tostring(ok) .. ' ' .. tostring(message:find('no entry \"en.ui.Button\" in the script "
        "packages', 1, "
        "true) ~= nil))");
    const std::string log = testing::internal::GetCapturedStderr();
    // The packages' loader says what it looked for in require's error, never in the log.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[lua-log] en button\n[lua-log] false true\n");
    EXPECT_EQ(log.find("can not get file data"), std::string::npos) << log;
}

TEST_F(VostelTest, EntryModulesAreLookedUpWithoutLanguage) {
    gx::FileUtils::getInstance()->setLanguage("en");
    gx::FileUtils::getInstance()->setLanguageBase("en");
    writeBytes(bundlePath() + "PelvarnS_arm64", package({{"en.Main", "LuaLog('wrong Main')"},
                                                         {"Main", "LuaLog('Main', require('x.y'))"},
                                                         {"en.x.y", "return 'en'"}}));
    std::string output;
    runCaptured(output);
    EXPECT_NE(output.find("[lua-log] Main en"), std::string::npos) << output;
    EXPECT_EQ(output.find("wrong Main"), std::string::npos);
    // "Agent" and "CodeRename" are missing: optional, passed over with one line that says so.
    EXPECT_EQ(countOf(output, "optional entry scripts not in this game, passed over: Agent, CodeRename"), 1u)
        << output;
    EXPECT_EQ(output.find("can not get file data"), std::string::npos) << output;
    EXPECT_EQ(output.find("not found"), std::string::npos) << output;
}

TEST_F(VostelTest, ChunkThatDoesNotCompileIsAScriptError) {
    gx::FileUtils::getInstance()->setLanguage("");
    writeBytes(bundlePath() + "PelvarnS_arm64",
               package({{"Main", "LuaLog(pcall(require, 'bad.mod'))"}, {".bad.mod", "return ("}}));
    std::string output;
    runCaptured(output);
    EXPECT_NE(output.find("[loader_Script] error loading module bad.mod from file bad.mod :\t"),
              std::string::npos)
        << output;
    EXPECT_NE(ScriptPackageStore::getInstance()->find(".bad.mod"), nullptr) << "the entry stays";
}

TEST_F(VostelTest, SoftRestartRunsTheGameAgainOnAFreshState) {
    writeBytes(bundlePath() + "PelvarnS_arm64",
               package({{"Main", "runs = (runs or 0) + 1 LuaLog('Main run', runs)"}}));
    std::string output;
    runCaptured(output);
    ASSERT_NE(output.find("[lua-log] Main run 1"), std::string::npos) << output;
    nxf::CReactor* reactor = nxf::CReactor::instance();
    lua_State* first = state();
    lua_pushcfunction(first, [](lua_State*) { return 0; });
    const int firstHandler = gx::ScriptRefMaps::referenceFunction(first, -1);
    lua_pop(first, 1);

    // The audio engine ends with the game: its default profile is made afresh afterwards.
    gx::experimental::AudioEngine::getDefaultProfile()->name = "old game";
    gx::LuaEngine::getInstance()->executeString("kel.Vostel:getInstance():purgeGame()");
    EXPECT_EQ(gx::experimental::AudioEngine::getDefaultProfile()->name, "");
    EXPECT_EQ(gx::Director::getInstance(), director) << "the Director goes at the next frame";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    director->mainLoop();
    output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

    EXPECT_NE(output.find("******** VosTel run **********"), std::string::npos);
    EXPECT_NE(output.find("[lua-log] Main run 1"), std::string::npos) << "a fresh state: " << output;
    EXPECT_EQ(nxf::CReactor::instance(), reactor) << "the RMI server is not started again";
    EXPECT_TRUE(Vostel::isRMIStarted());
    lua_State* second = state();
    lua_pushcfunction(second, [](lua_State*) { return 0; });
    EXPECT_GT(gx::ScriptRefMaps::referenceFunction(second, -1), firstHandler) << "handler ids continue";
    lua_pop(second, 1);

    // The new Director polls the network again.
    gx::Director::getInstance()->mainLoop();
}

// Each run of the game has its services listen on the Director of that run: the first one,
// and the new one each soft restart builds.
TEST_F(VostelTest, TheServicesHearTheirEventsAfterSoftRestarts) {
    runListeningGame();
    for (int restarts = 0; restarts < 3; ++restarts) {
        SCOPED_TRACE(restarts);
        EXPECT_EQ(heardEvents(), "push true|play true|memory|life 4");
        softRestart();
    }
}

// The services that live on let go of the handlers of the script state a soft restart closes:
// their ids would name nothing in the next.
TEST_F(VostelTest, ASoftRestartDropsTheServicesHandlersOfTheOldState) {
    runListeningGame();
    ASSERT_NE(TamAudioManager::getInstance()->getPlayHandler(), 0);
    ASSERT_NE(TamPushNotificationCenter::getInstance()->getNotificationHandler(), 0);
    ASSERT_NE(TamCameraManager::getInstance()->getCaptureHandler(), 0);
    // The next run registers none.
    writeBytes(bundlePath() + "PelvarnS_arm64", package({{"Main", "heard = {}"}}));
    softRestart();
    EXPECT_EQ(TamAudioManager::getInstance()->getPlayHandler(), 0);
    EXPECT_EQ(TamAudioManager::getInstance()->getRecordHandler(), 0);
    EXPECT_EQ(TamPushNotificationCenter::getInstance()->getNotificationHandler(), 0);
    EXPECT_EQ(TamCameraManager::getInstance()->getCaptureHandler(), 0);
}

// A restart in place keeps its Director: the listeners its reset removed stay removed, also
// when the scripts ask for the services again.
TEST_F(VostelTest, ARestartInPlaceLeavesTheServicesListenersRemoved) {
    runListeningGame();
    director->restart();
    director->mainLoop();
    gx::LuaEngine::getInstance()->executeString("TamPushNotificationCenter:getInstance()\n"
                                                "TamAudioManager:getInstance()");
    EXPECT_EQ(heardEvents(), "");
}

// A script that asks for a soft restart, or a restart, and then steps the Director's loop itself
// outside a frame (as the entry module runs before the first one): the loop serves neither while
// the script's call is on the stack (a purge would close its state under it); the next pass,
// once the script has returned, does.
TEST_F(VostelTest, APurgeOrRestartAskedInsideAScriptCallRunsAfterItReturns) {
    for (const char* ask : {"kel.Vostel:getInstance():purgeGame()", "gx.Director:getInstance():restart()"}) {
        SCOPED_TRACE(ask);
        writeBytes(bundlePath() + "PelvarnS_arm64",
                   package({{"Main", std::string("runs = (runs or 0) + 1\n") + ask +
                                         "\n"
                                         "gx.Director:getInstance():mainLoop()\n"
                                         "LuaLog('after the loop', runs)"}}));
        std::string output;
        runCaptured(output);
        EXPECT_NE(output.find("[lua-log] after the loop 1"), std::string::npos) << output;
        EXPECT_EQ(countOf(output, "******** VosTel run **********"), 1u) << output;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        gx::Director::getInstance()->mainLoop();
        output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        // The soft restart runs the game again on a fresh state; the restart keeps the state.
        const bool soft = std::string(ask).find("purgeGame") != std::string::npos;
        EXPECT_EQ(countOf(output, "******** VosTel run **********"), soft ? 1u : 0u) << output;
        // What the new run asked for again is left to a pass outside it.
        gx::Director::getInstance()->runPurification([] {});
        gx::Director::getInstance()->mainLoop();
        director = gx::Director::getInstance();
    }
}

// A session connects after each kind of restart: the frames poll the network again after a
// restart in place (which keeps the run's state and its Director), as after a soft restart
// (whose new run sets the network up on its new Director).
TEST_F(VostelTest, SessionsConnectAfterEachKindOfRestart) {
    int ports[3] = {};
    int listeners[3] = {};
    for (int i = 0; i < 3; ++i) {
        listeners[i] = testsupport::listenOnLoopback(&ports[i]);
        ASSERT_GE(listeners[i], 0);
    }
    writeBytes(bundlePath() + "PelvarnS_arm64",
               package({{"Main", "events = {}\n"
                                 "function connect(id, port)\n"
                                 "  CLuaSessionManager:getInstance():createSession(function(session, event)\n"
                                 "    events[#events + 1] = session .. ':' .. event\n"
                                 "  end, id, '127.0.0.1:' .. port)\n"
                                 "end"}}));
    std::string output;
    runCaptured(output);
    // Frames as the program runs them, until the session's connect event is in.
    auto connects = [this, &ports](int id) {
        gx::LuaEngine::getInstance()->executeString(
            ("connect(" + std::to_string(id) + ", " + std::to_string(ports[id - 1]) + ")").c_str());
        const std::string event = std::to_string(id) + ":1";
        for (int frame = 0; frame < 1000; ++frame) {
            gx::Director::getInstance()->mainLoop();
            lua_State* L = state();
            luaL_dostring(L, "return table.concat(events, ' ')");
            const std::string events = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
            lua_settop(L, 0);
            if (events.find(event) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    };
    EXPECT_TRUE(connects(1)) << "before any restart";
    // Events flow as in the program, which has a view to draw on.
    director->getEventDispatcher()->setEnabled(true);
    director->restart();
    director->mainLoop();
    EXPECT_TRUE(connects(2)) << "after a restart in place";
    softRestart();
    EXPECT_TRUE(connects(3)) << "after a soft restart";
    CLuaSessionManager::destroyInstance();
    gx::Director::getInstance()->mainLoop();
    for (int listener : listeners)
        ::close(listener);
}

// A script gives the Director another scheduler and steps the old one on: the network's poll
// stays on the scheduler it was put on and is taken off there when the network stops.
TEST_F(VostelTest, TheNetworkPollIsTakenOffTheSchedulerItWasPutOn) {
    vostel()->startRMINetwork();
    const gx::RefPtr<gx::Scheduler> old(director->getScheduler());
    director->setScheduler(gx::RefPtr<gx::Scheduler>::adopt(new gx::Scheduler()).get());
    const size_t withoutPoll = old->getScheduledCount() - 1;
    old->update(0.1f);
    vostel()->stopRMINetwork();
    EXPECT_EQ(old->getScheduledCount(), withoutPoll);
    old->update(0.1f);
    director->setScheduler(old.get());
}

TEST_F(VostelTest, ForegroundListenerHearsTheApplication) {
    vostel()->dispatchEnterForeBackGroundEvent(true); // no listener: nothing
    writeBytes(bundlePath() + "PelvarnS_arm64",
               package({{"Main", "kel.Vostel:getInstance():addEnterForeBackGroundEventListener("
                                 "function(fg) LuaLog('foreground', tostring(fg)) end)"}}));
    std::string output;
    runCaptured(output);
    testing::internal::CaptureStdout();
    vostel()->dispatchEnterForeBackGroundEvent(false);
    vostel()->dispatchEnterForeBackGroundEvent(true);
    vostel()->clearEnterForeBackGroundEventListener();
    vostel()->dispatchEnterForeBackGroundEvent(false);
    output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, "[lua-log] foreground false\n[lua-log] foreground true\n");
}

TEST_F(VostelTest, AForegroundListenerThatIsNotAFunctionSilencesTheEvent) {
    writeBytes(
        bundlePath() + "PelvarnS_arm64",
        package({{"Main",
                  "local v = kel.Vostel:getInstance()\n"
                  "v:addEnterForeBackGroundEventListener(function(fg) LuaLog('heard', tostring(fg)) end)\n"
                  "LuaLog('answer', tostring(pcall(v.addEnterForeBackGroundEventListener, v, 5)))"}}));
    std::string output;
    runCaptured(output);
    EXPECT_NE(output.find("[lua-log] answer true\n"), std::string::npos) << output;
    testing::internal::CaptureStdout();
    vostel()->dispatchEnterForeBackGroundEvent(false);
    output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, "");
}

TEST_F(VostelTest, SmallOperations) {
    struct Case {
        const char* text;
        int units;
    };
    const Case cases[] = {{"", 0}, {"abc", 3}, {"\xE4\xB8\xAD", 1}, {"\xF0\x9F\x98\x80", 2}, {"\xFF", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(vostel()->getStringLength(c.text), c.units) << c.text;
    EXPECT_EQ(vostel()->getAppVersion(), "2.0");
    EXPECT_EQ(vostel()->getLuaDirectory(), "");
    EXPECT_EQ(vostel()->getNativeBuildNumber(), 1066);
    EXPECT_EQ(vostel()->getUpdatePath(), gx::FileUtils::getInstance()->getWritablePath() + "update/");
    EXPECT_EQ(vostel()->getVersionFilePath(),
              gx::FileUtils::getInstance()->getWritablePath() + "updateInfo.db");
}

} // namespace
} // namespace gametest
