/*
 * Runs scripts against bindings for application queries, property files, camera and float actions,
 * and asynchronous loads, with a real director and GL context behind them. Scripts report through
 * record(), which adds a line to a global table, and calls() gives the lines joined by "|" and
 * empties it, so each check sees only what happened since the last one. Loads finish elsewhere and
 * are delivered when a scheduler is updated; no frame loop runs here, so the tests update it
 * themselves and wait with a limit. Several tests also look into the table of held functions to
 * see when a callback is let go.
 */
#include <chrono>
#include <thread>

#include "ScriptingTestSupport.h"
#include "2d/Node.h"
#include "actions/ActionCamera.h"
#include "actions/ActionFloat.h"
#include "base/ScriptEngineHolder.h"
#include "director/Director.h"
#include "engine/director/DirectorTestSupport.h"
#include "host/device/Screen.h"
#include "host/surface/PngImage.h"
#include "platform/Application.h"
#include "renderer/Configuration.h"
#include "renderer/GLStateCache.h"
#include "renderer/TextureCache.h"
#include "scheduler/AsyncTaskPool.h"
#include "scheduler/Scheduler.h"
#include "scripting/LuaBinding.h"
#include "support/GLContext.h"

namespace gxtest {
namespace {

// The least that makes a concrete gx::Application. Its callbacks have nothing to do because the
// test that uses it only needs the object to exist.
class TestApplication : public gx::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// Textures need a current GL context; the script global "calls" collects what functions
// report.
class LuaEngineAdditionBindingsTest : public ScriptingTest {
protected:
    // Prepares GL first, then the script engine, then the director, and last the script helpers,
    // which need the engine. When no context can be made current it stops at once and gives the
    // reason.
    void SetUp() override {
        ASSERT_TRUE(testsupport::GLContext::instance().makeCurrent())
            << testsupport::GLContext::instance().reason();
        gx::GL::invalidateStateCache();
        ScriptingTest::SetUp();
        gx::ScriptEngineHolder::getInstance()->setScriptEngine(_engine);
        director = gx::Director::getInstance();
        // record() goes by select('#'), so nil arguments count and appear as "nil". isKept()
        // searches the registry table in which the binding layer holds script functions for C++; a
        // function found there is still referenced and can still be called back.
        run("calls = {}\n"
            "function record(...)\n"
            "  local parts = {}\n"
            "  for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end\n"
            "  calls[#calls + 1] = table.concat(parts, ' ')\n"
            "end\n"
            "kept = debug.getregistry()['toluafix_refid_function_mapping']\n"
            "function isKept(f) for _, g in pairs(kept) do if g == f then return true end end return false "
            "end");
        // The slash at the end lets scripts build a path by simply appending a file name.
        lua_pushstring(_luaState, (_dir + "/").c_str());
        lua_setglobal(_luaState, "dir");
    }
    // Takes things down roughly in reverse: pooled objects and the director go while the script
    // engine still exists, since they may hold script functions, and the engine goes after them.
    void TearDown() override {
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        destroyDirector();
        // Undoes the device idiom that the platform test sets, so it does not carry over into the
        // next test.
        host::Screen::main().reset();
        gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
        ScriptingTest::TearDown();
    }

    // Gives the C++ object behind a script global, so a test can step an action by hand. The
    // dynamic_cast checks its real class and gives null for another one. No reference is added:
    // the object must stay held by the script or by a node.
    template <class T> T* global(const char* name) {
        lua_getglobal(_luaState, name);
        auto* object = static_cast<gx::Ref*>(gx::LuaBinding::toObject(_luaState, -1));
        lua_pop(_luaState, 1);
        return dynamic_cast<T*>(object);
    }

    // Tells whether C++ still holds the function in the named script global. The name is pasted
    // into Lua code, so it has to be a valid expression, and the answer passes through the global
    // keptNow.
    bool kept(const char* function) {
        run(std::string("keptNow = isKept(") + function + ")");
        lua_getglobal(_luaState, "keptNow");
        const bool result = lua_toboolean(_luaState, -1) != 0;
        lua_pop(_luaState, 1);
        return result;
    }

    gx::Director* director = nullptr;
};

} // namespace

// Switches the screen between the two idioms and asks again each time, so the answers must follow
// the current idiom and not a remembered one.
TEST_F(LuaEngineAdditionBindingsTest, PlatformQueriesAnswerTrueForThePhoneAndThePad) {
    TestApplication application;
    for (int idiom : {host::kIdiomPhone, host::kIdiomPad}) {
        host::Screen::main().setUserInterfaceIdiom(idiom);
        run("local a = gx.Application:getInstance()\n"
            "record(a:getTargetPlatform(), a:isIOS64bit(), a:is64BitIOSDevice())");
    }
    // The phone comes first and gives platform 4, the pad gives 5; both 64-bit questions are true
    // on both.
    EXPECT_EQ(calls(), "4 true true|5 true true");
    EXPECT_EQ(
        errorOf("gx.Application.isIOS64bit(nil)"),
        "invalid 'cobj' in function 'lua_gx_Application_isIOS64bit': gx.Application:isIOS64bit called on "
        "nil, not a gx.Application (call it with ':') ([string \"gx.Application.isIOS64bit(nil)\"]:1)");
    EXPECT_EQ(errorOf("gx.Application.is64BitIOSDevice(gx.Node:create())"),
              "invalid 'cobj' in function 'lua_gx_Application_is64BitIOSDevice': "
              "gx.Application:is64BitIOSDevice called on gx.Node, not a gx.Application ([string "
              "\"gx.Application.is64BitIOSDevice(gx.Node:creat...\"]:1)");
    EXPECT_EQ(errorOf("gx.Application:getInstance():isIOS64bit(1)"),
              "gx.Application:isIOS64bit has wrong number of arguments: 1, was expecting 0 \n");
}

// Reads a property file through namespaces, drops every script reference and collects twice, as
// Lua frees an object with a finalizer only in a later cycle than the one that runs it. Freeing an
// inner namespace as well as its owner would be a double free here.
TEST_F(LuaEngineAdditionBindingsTest, APropertiesObjectIsReadUsedAndCollected) {
    // The inner block has a name and an id: 'child' is what finds it, and "inner" is what
    // getNamespace() without arguments then returns.
    writeFile("game.properties",
              "game\n{\n    title = Vostel\n    speed = 3\n    inner child\n    {\n        size = 4\n"
              "    }\n}\n");
    // Only the top object belongs to the script; the namespaces inside it go with it.
    run("local p = gx.Properties:createNonRefCounted(dir .. 'game.properties')\n"
        "local game = p:getNextNamespace()\n"
        "record(tolua.type(p), game:getNamespace(), game:getString('title'), game:getInt('speed'))\n"
        "local inner = p:getNamespace('child')\n"
        "record(inner:getNamespace(), inner:getInt('size'))\n"
        "p, game, inner = nil, nil, nil\n"
        "collectgarbage(); collectgarbage()");
    EXPECT_EQ(calls(), "gx.Properties game Vostel 3|inner 4");
    EXPECT_EQ(errorOf("gx.Properties:createNonRefCounted()"),
              "gx.Properties:createNonRefCounted has wrong number of arguments: 0, was expecting 1\n ");
    // Lua would turn the number 1 into a string by itself, so this shows that the binding asks for
    // a real string as the path.
    EXPECT_EQ(errorOf("gx.Properties:createNonRefCounted(1)"),
              "invalid arguments in function 'lua_gx_Properties_createNonRefCounted'");
}

// Compares what the script is told with what the same C++ object says at the same moment, so no
// expected camera numbers have to be written down.
TEST_F(LuaEngineAdditionBindingsTest, CameraActionsReverseInTimeAndTellTheirSphericalPlace) {
    // The action is run on a node before anything else, as its camera values depend on a target.
    run("node = gx.Node:create()\n"
        "orbit = gx.OrbitCamera:create(1, 10, 0, 30, 90, 45, 0)\n"
        "node:runAction(orbit)\n"
        "reversed = orbit:reverse()\n"
        "record(tolua.type(reversed))");
    EXPECT_EQ(calls(), "gx.ReverseTime");

    auto* orbit = global<gx::OrbitCamera>("orbit");
    ASSERT_NE(orbit, nullptr);
    // The first step only starts the action at time 0; the second then brings it to half of its
    // one second.
    orbit->step(0.0f);
    orbit->step(0.5f);
    float radius = 0.0f;
    float zenith = 0.0f;
    float azimuth = 0.0f;
    orbit->sphericalRadius(&radius, &zenith, &azimuth);
    // The three arguments stand in the places of the C++ out pointers. The values come back as
    // results, so none of 1, 2, 3 should be seen again.
    run("r, z, a = orbit:sphericalRadius(1, 2, 3)");
    // Only the first entry spells out the pair type; the list takes its element type from there
    // and the others follow.
    for (auto [name, expected] :
         {std::pair<const char*, float>{"r", radius}, {"z", zenith}, {"a", azimuth}}) {
        lua_getglobal(_luaState, name);
        EXPECT_FLOAT_EQ(static_cast<float>(lua_tonumber(_luaState, -1)), expected) << name;
        lua_pop(_luaState, 1);
    }
    EXPECT_EQ(errorOf("orbit:sphericalRadius(1, 2)"),
              "gx.OrbitCamera:sphericalRadius has wrong number of arguments: 2, was expecting 3 \n");
    EXPECT_EQ(errorOf("gx.OrbitCamera.sphericalRadius(node, 1, 2, 3)"),
              "invalid 'cobj' in function 'lua_gx_OrbitCamera_sphericalRadius': "
              "gx.OrbitCamera:sphericalRadius called on gx.Node, not a gx.OrbitCamera ([string "
              "\"gx.OrbitCamera.sphericalRadius(node, 1, 2, 3)\"]:1)");
    // The text names gx.ActionCamera although the call is on an orbit, because reverse is bound on
    // that base class.
    EXPECT_EQ(errorOf("orbit:reverse(1)"),
              "gx.ActionCamera:reverse has wrong number of arguments: 1, was expecting 0 \n");
}

// Steps the action by hand, so the values are exact and do not depend on real time.
TEST_F(LuaEngineAdditionBindingsTest, AFloatActionCallsItsFunctionAtEveryStep) {
    run("node = gx.Node:create()\n"
        "ramp = gx.ActionFloat:create(1, 2, 6, function(value) record(value) end)\n"
        "record(tolua.type(ramp))\n"
        "node:runAction(ramp)");
    auto* ramp = global<gx::ActionFloat>("ramp");
    ASSERT_NE(ramp, nullptr);
    // The first step counts as time 0 whatever its length. From 2 to 6 in one second, each quarter
    // adds 1, so five steps give 2, 3, 4, 5, 6.
    for (int i = 0; i < 5; ++i)
        ramp->step(0.25f);
    EXPECT_EQ(calls(), "gx.ActionFloat|2|3|4|5|6");
    // Its reverse calls the same function.
    run("back = ramp:reverse(); node:runAction(back)");
    auto* back = global<gx::ActionFloat>("back");
    ASSERT_NE(back, nullptr);
    // The reversed action begins at 6 with its first step, and one full second takes it to its end
    // at 2.
    back->step(0.0f);
    back->step(1.0f);
    EXPECT_EQ(calls(), "6|2");
    EXPECT_EQ(errorOf("gx.ActionFloat:create(1, 'x', 2, print)"),
              "invalid arguments in function 'tolua_gx_ActionFloat_create'");
    EXPECT_EQ(errorOf("gx.ActionFloat:create(1, 2, 3)"),
              "gx.ActionFloat:create has wrong number of arguments: 3, was expecting 4\n ");
}

// Follows two callbacks from request to release: one for a real image, one for a missing file. The
// held-function table is checked both while the load waits and after it ended.
TEST_F(LuaEngineAdditionBindingsTest, AnAsyncImageCallsItsFunctionOnceAndReleasesIt) {
    host::Pixels pixels;
    // Width and height differ so that a swap of the two would show in the size the callback
    // reports.
    pixels.width = 2;
    pixels.height = 3;
    pixels.rgba.assign(2 * 3 * 4, 255);
    ASSERT_TRUE(host::PngImage::write(_dir + "/dot.png", pixels));
    gx::Configuration::getInstance()->gatherGPUInfo();
    run("cache = gx.Director:getInstance():getTextureCache()\n"
        "onImage = function(texture) record('image', tolua.type(texture), texture:getPixelsWide(), "
        "texture:getPixelsHigh()) end\n"
        "onNothing = function(texture) record('nothing', texture) end\n"
        "cache:addImageAsync(dir .. 'dot.png', onImage)\n"
        "cache:addImageAsync(dir .. 'none.png', onNothing)\n"
        "record(isKept(onImage), isKept(onNothing))");
    // A file that does not exist answers at once.
    EXPECT_EQ(calls(), "nothing nil|true false");
    // Waits at most about 5 seconds, 500 turns of 10 ms. Each update gives a finished load the
    // chance to answer, and the loop ends once the callback has been released.
    for (int i = 0; i < 500 && kept("onImage"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        director->getScheduler()->update(0.01f);
    }
    run("record(isKept(onImage), isKept(onNothing))");
    // One line only: a second call of the same callback would have added another.
    EXPECT_EQ(calls(), "image gx.Texture2D 2 3|false false");
    // Loading must be over before TearDown takes down the director and its cache.
    director->getTextureCache()->waitForQuit();
}

// Loads that complete after the script engine went call no script and build no new engine.
TEST_F(LuaEngineAdditionBindingsTest, LoadsThatEndAfterTheEngineWentBuildNoNewOne) {
    host::Pixels pixels;
    pixels.width = 2;
    pixels.height = 2;
    pixels.rgba.assign(2 * 2 * 4, 255);
    ASSERT_TRUE(host::PngImage::write(_dir + "/late.png", pixels));
    gx::Configuration::getInstance()->gatherGPUInfo();
    // Both loads are started with a script callback while the engine still exists, and neither can
    // answer before the scheduler is updated.
    run("gx.Director:getInstance():getTextureCache():addImageAsync(dir .. 'late.png', record)\n"
        "gx.Sprite3D:createAsync(dir .. 'missing.c3b', record)");
    // The pool's one loader thread works in order: this completion comes after the model's.
    bool modelDone = false;
    // The task itself is empty; its completion callback is the marker that the model load ahead of
    // it has been dealt with.
    gx::AsyncTaskPool::getInstance()->enqueue(
        gx::AsyncTaskPool::TaskType::TASK_IO, [&modelDone](void*) { modelDone = true; }, nullptr, [] {});
    // The holder owns the engine: this deletes it.
    gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
    gx::TextureCache* cache = director->getTextureCache();
    // The image and the model go through different loaders, so both have to be awaited. From here
    // on everything is done in C++, because running a script would need an engine.
    for (int i = 0; i < 500 && !(modelDone && cache->getTextureForKey(_dir + "/late.png")); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        director->getScheduler()->update(0.01f);
    }
    EXPECT_TRUE(modelDone);
    EXPECT_NE(cache->getTextureForKey(_dir + "/late.png"), nullptr);
    // Asks without creating: getInstance() would itself build a new engine and spoil the check.
    EXPECT_FALSE(gx::LuaEngine::hasInstance());
    cache->waitForQuit();
}

TEST_F(LuaEngineAdditionBindingsTest, AnAsyncModelTakesAnyLastValueAndRefusesOnlyABadPath) {
    // Neither 5 nor nil can be called, yet both calls are accepted and return the class table
    // gx.Sprite3D.
    run("a = gx.Sprite3D:createAsync(dir .. 'missing.c3b', 5) == gx.Sprite3D\n"
        "b = gx.Sprite3D:createAsync(dir .. 'missing.obj', dir .. 'skin.png', nil) == gx.Sprite3D\n"
        "record(a, b)");
    EXPECT_EQ(calls(), "true true");
    EXPECT_EQ(errorOf("gx.Sprite3D:createAsync({}, record)"),
              "gx.Sprite3D:createAsync has wrong number of arguments: 2, was expecting 3");
    // The number of arguments is right here; the table in the place of the texture path is what is
    // refused, with the same count text.
    EXPECT_EQ(errorOf("gx.Sprite3D:createAsync('m.c3b', {}, record)"),
              "gx.Sprite3D:createAsync has wrong number of arguments: 3, was expecting 3");
    // Both loads end with nothing to call.
    bool done = false;
    // A marker queued behind both model loads, so its completion means they have ended too.
    gx::AsyncTaskPool::getInstance()->enqueue(
        gx::AsyncTaskPool::TaskType::TASK_IO, [&done](void*) { done = true; }, nullptr, [] {});
    for (int i = 0; i < 500 && !done; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        director->getScheduler()->update(0.01f);
    }
    EXPECT_TRUE(done);
    // Nothing was recorded, so the ended loads reached no script function.
    EXPECT_EQ(calls(), "");
}

} // namespace gxtest

namespace gxtest {

// A script gives the Director another scheduler while a load waits. The loads' dispatch stays
// with the scheduler it was put on: a cache that goes meanwhile takes it off there (the script
// still steps the old one), and with the old one dropped, the next load moves the dispatch to
// the scheduler that runs the frames, so both loads answer.
TEST_F(LuaEngineAdditionBindingsTest, AnAsyncLoadKeepsToTheSchedulerItWasPutOn) {
    host::Pixels pixels;
    pixels.width = 2;
    pixels.height = 2;
    pixels.rgba.assign(2 * 2 * 4, 255);
    for (const char* name : {"a.png", "b.png", "c.png"})
        ASSERT_TRUE(host::PngImage::write(_dir + "/" + name, pixels));
    gx::Configuration::getInstance()->gatherGPUInfo();

    // A cache apart from the director's, held by this one reference, so the release below destroys
    // it.
    auto* own = new gx::TextureCache();
    // No update follows before the scheduler is replaced, so this load's dispatch is still on the
    // old one.
    own->addImageAsync(_dir + "/a.png", nullptr);
    // The script retains the old scheduler first, as the director lets go of it when it gets
    // another.
    run("director = gx.Director:getInstance()\n"
        "old = director:getScheduler(); old:retain()\n"
        "director:setScheduler(gx.Scheduler:new())");
    // The cache's loading has to end before the release, or work could go on for an object that is
    // gone.
    own->waitForQuit();
    own->release();
    // The old scheduler holds no dispatch of the cache that went.
    run("old:update(0.1); old:release(); old = nil; collectgarbage()");

    // b is requested on the second scheduler and c on the third. Without the move, b and c would
    // wait on a scheduler that no one updates.
    run("cache = director:getTextureCache()\n"
        "cache:addImageAsync(dir .. 'b.png', function(texture) record('b', tolua.type(texture)) end)\n"
        "director:setScheduler(gx.Scheduler:new()); collectgarbage()\n"
        "cache:addImageAsync(dir .. 'c.png', function(texture) record('c', tolua.type(texture)) end)");
    // calls() empties the list, so the pieces are gathered here. The added "|" makes the result
    // the same whether both answers come in one update or in two.
    std::string answered;
    for (int i = 0; i < 500 && answered != "b gx.Texture2D|c gx.Texture2D|"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Asks the director for its scheduler in each turn, which is now the third one.
        director->getScheduler()->update(0.01f);
        const std::string now = calls();
        answered += now.empty() ? "" : now + "|";
    }
    EXPECT_EQ(answered, "b gx.Texture2D|c gx.Texture2D|");
    director->getTextureCache()->waitForQuit();
}

} // namespace gxtest
