#include "BoundCallsRunner.h"

#include "BoundCallsPeers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

#include <lua.hpp>

#include "2d/AnimationCache.h"
#include "2d/FontAtlasRegistry.h"
#include "2d/FontFNT.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "3d/Sprite3DCache.h"
#include "actions/ActionManager.h"
#include "audio/AudioEngine.h"
#include "audio/SimpleAudioEngine.h"
#include "network/HttpClient.h"
#include "base/AutoreleasePool.h"
#include "base/ScriptEngineHolder.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventKeyboard.h"
#include "event/IMEDispatcher.h"
#include "io/FileUtils.h"
#include "game/Vostel.h"
#include "game/VostelBinding.h"
#include "game/astar/MapAStar.h"
#include "game/fx/FxArchetypeCache.h"
#include "game/rmi/CLuaSessionManager.h"
#include "game/rmi/RMIPollTarget.h"
#include "game/rmi/RmiBinding.h"
#include "game/services/KelNetworkUtil.h"
#include "game/services/KelUtilManualBindings.h"
#include "game/skin/KelSkinManualBindings.h"
#include "game/skin/ModelSpriteCache.h"
#include "game/skin/SkinPreloader.h"
#include "game/spx/KelSpxManualBindings.h"
#include "host/app/NotificationCenter.h"
#include "host/text/TextInput.h"
#include "host/ui/ViewKit.h"
#include "platform/GLView.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/TextureCache.h"
#include "nxe/server/CRMIServer.h"
#include "scheduler/Scheduler.h"
#include "scripting/LuaAudioEngine.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaMethodLookup.h"
#include "scripting/LuaSimpleAudioEngine.h"
#include "scripting/LuaStack.h"
#include "scripting/LuaTMXBindings.h"
#include "scripting/LuaUiManualBindings.h"
#include "scripting/LuaWebSocket.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/generated/SkinBindings.h"
#include "scripting/generated/SpxBindings.h"
#include "scripting/generated/UtilBindings.h"
#include "ui/Widget.h"

// Present when the build has AddressSanitizer.
extern "C" int __asan_address_is_poisoned(const volatile void* address) __attribute__((weak));

namespace boundcalls {

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;
// Callbacks that call out again nest: at most this many run inside each other, and an input
// runs at most this many callback bodies, so a handler that steps a frame stays quick.
constexpr std::size_t kMaxCallouts = 4;
constexpr unsigned kMaxBodyRuns = 256;
constexpr unsigned kMaxBodyFrames = 2;
constexpr unsigned kMaxWaitMs = 1500;
// A new state with every module holds about 2.5 MiB.
constexpr int kRenewKilobytes = 16 * 1024;

// The script side of the harness. A callback "fn:<what>" acts on its caller: the object the
// call was made on, else the object the engine passes first. "keep" and a script's own
// retain keep an object for the script; "fn:release" or a script's release lets one of those
// go; the rest go at the end. A callback with steps of its own is a native closure
// (Runner::callbackEntry).
const char kPrelude[] = R"(
bound_calls = {kept = {}, skipped = {}, made = {}}
local kept = bound_calls.kept
local function act(what, target)
  if what == "remove" then target:removeFromParent()
  elseif what == "stop" then
    if target.stopAllActions then target:stopAllActions() else target:stop() end
  elseif what == "clear" then
    local parent = target:getParent()
    if parent then parent:removeAllChildren() end
  elseif what == "cleanup" then target:removeAllChildrenWithCleanup(true)
  elseif what == "empty" then
    if target.removeAllItems then target:removeAllItems() else target:removeAllChildren() end
  elseif what == "replace" then gx.Director:getInstance():replaceScene(gx.Scene:create())
  elseif what == "release" then
    for i = #kept, 1, -1 do
      if rawequal(kept[i], target) then
        table.remove(kept, i)
        target:release()
        return
      end
    end
  end
end
-- Callbacks of an input that is over do nothing.
local live = true
function bound_calls.retire() live = false end
function bound_calls.callback(what, caller)
  return function(...)
    if not live or bound_calls.skipped[what] then return end
    if what == "error" then error("raised by a callback") end
    local target = caller
    if target == nil and type((...)) == "userdata" then target = (...) end
    if target == nil then return end
    local ok, message = pcall(act, what, target)
    if bound_calls.trace then
      io.stderr:write("-- fn:" .. what .. " ran" .. (ok and "" or ": " .. tostring(message)) .. "\n")
    end
  end
end
function bound_calls.parent(object)
  if type(object) ~= "userdata" then return nil end
  local ok, parent = pcall(function() return object:getParent() end)
  if ok and type(parent) == "userdata" then return parent end
end
function bound_calls.unkeep(object)
  for i = #kept, 1, -1 do
    if rawequal(kept[i], object) then
      table.remove(kept, i)
      return
    end
  end
end
function bound_calls.keepCounted(object)
  kept[#kept + 1] = object
end
function bound_calls.keep(object)
  object:retain()
  kept[#kept + 1] = object
end
function bound_calls.releaseKept()
  for i = #kept, 1, -1 do
    local object = table.remove(kept, i)
    object:release()
  end
end
)";

std::uint32_t hashOf(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

std::string luaNumber(double value) {
    if (std::isnan(value))
        return "0/0";
    if (std::isinf(value))
        return value < 0 ? "-math.huge" : "math.huge";
    return printArgument([&] {
        Argument number;
        number.kind = Argument::Kind::Number;
        number.number = value;
        return number;
    }());
}

// The Director's own parts as the target started it: a script may swap them.
struct DirectorParts {
    gx::RefPtr<gx::Scheduler> scheduler;
    gx::RefPtr<gx::ActionManager> actionManager;
    gx::RefPtr<gx::EventDispatcher> eventDispatcher;
    gx::RefPtr<gx::GLView> view;
};

RMIPollTarget* rmiPollTarget() {
    // Made once, for the life of the process; the RMI server is started as the game starts it,
    // once, so that a soft restart's run of the game does not start it again.
    static RMIPollTarget* target = [] {
        Vostel::getInstance()->startRMINetwork();
        Vostel::getInstance()->stopRMINetwork();
        return new RMIPollTarget();
    }();
    return target;
}

void takeParts(DirectorParts& parts) {
    gx::Director* director = gx::Director::getInstance();
    parts.scheduler.reset(director->getScheduler());
    parts.actionManager.reset(director->getActionManager());
    parts.eventDispatcher.reset(director->getEventDispatcher());
    parts.view.reset(director->getOpenGLView());
}

DirectorParts& originalParts() {
    static DirectorParts* parts = [] {
        auto* made = new DirectorParts;
        takeParts(*made);
        return made;
    }();
    return *parts;
}

// The host's keyboard and view kit, as the application has them: an edit box's text control
// edits through them. Made once, never destroyed.
struct HostKeyboard {
    host::NotificationCenter center;
    host::TextInput input{center};
    host::ViewKit kit;
    HostKeyboard() {
        kit.setTextInput(&input);
        host::ViewKit::setCurrent(&kit);
    }
};

HostKeyboard& hostKeyboard() {
    static HostKeyboard* keyboard = new HostKeyboard;
    return *keyboard;
}

} // namespace

lua_State* openScriptState() {
    gx::LuaEngine* engine = gx::LuaEngine::getInstance();
    gx::ScriptEngineHolder::getInstance()->setScriptEngine(engine);
    lua_State* L = engine->getLuaStack()->getLuaState();
    gx::registerSimpleAudioEngine(L);
    gx::registerNetworkModule(L);
    gx::registerUiManualBindings(L);
    gx::registerAudioEngineManualBindings(L);
    gx::LuaTMXBindings::registerExperimentalFunctions(L);
    gx::register_all_skin(L);
    registerKelSkinManualBindings(L);
    gx::register_all_util(L);
    registerKelUtilManualBindings(L);
    RmiBinding::registerModule(L);
    gx::register_all_spx(L);
    registerKelSpxManualBindings(L);
    VostelBinding::registerModule(L);
    gx::LuaMethodLookup::install(L);
    lua_settop(L, 0);
    return L;
}

void closeScriptState() {
    gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
}

void Runner::traceLine(const std::string& line) {
    if (!_trace)
        return;
    if (_capturing > 0)
        _inner += line + "\n";
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

void Runner::run(const std::vector<Step>& steps) {
    begin();
    for (const Step& one : steps) {
        step(one);
        lua_settop(L, 0);
    }
    finish();
}

void Runner::step(const Step& step) {
    const bool inCallback = !_callouts.empty();
    switch (step.kind) {
    case Step::Kind::Call:
        call(step);
        break;
    case Step::Kind::Frame:
        frames(step.count);
        break;
    case Step::Kind::Gc:
        traceLine("collectgarbage()");
        lua_gc(L, LUA_GCCOLLECT, 0);
        break;
    case Step::Kind::Drain:
        // A script cannot clear the pool from inside a call: the host does, between frames.
        if (inCallback)
            break;
        traceLine("drain()");
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        break;
    case Step::Kind::Touch:
        touch(step);
        break;
    case Step::Kind::Text: {
        Argument quoted;
        quoted.kind = Argument::Kind::String;
        quoted.text = step.text;
        traceLine("text(" + printArgument(quoted) + ")");
        // As the host routes typing: to its text control that has the keyboard, else to the
        // engine's input method.
        host::TextInput& keyboard = hostKeyboard().input;
        if (keyboard.firstResponder() != nullptr)
            keyboard.insertText(step.text);
        else
            gx::IMEDispatcher::sharedDispatcher()->dispatchInsertText(step.text.data(), step.text.size());
        break;
    }
    case Step::Kind::Keep:
        keep(step);
        break;
    case Step::Kind::Key:
        key(step.count);
        break;
    case Step::Kind::Wait:
        if (!inCallback)
            wait();
        break;
    case Step::Kind::Purge:
        purge();
        break;
    }
}

void Runner::purge() {
    // Past the input's end the game is put back, not restarted.
    if (!_purges || _finishing)
        return;
    lua_getglobal(L, "kel");
    lua_getfield(L, -1, "Vostel");
    lua_remove(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, "purgeGame");
    lua_insert(L, -2);
    std::string line = "pcall(kel.Vostel.purgeGame, kel.Vostel)";
    if (lua_pcall(L, 1, 0, 0) == 0) {
        _purgeAsked = true;
    } else {
        if (_trace && lua_isstring(L, -1))
            line += " -- " + std::string(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    traceLine(line);
}

namespace {

Step directorCall(const char* function, std::vector<double> numbers) {
    Step call;
    call.kind = Step::Kind::Call;
    call.target.kind = Argument::Kind::Object;
    call.target.index = 0; // the Director's slot, which no result replaces
    call.function = function;
    for (double n : numbers) {
        Argument number;
        number.kind = Argument::Kind::Number;
        number.number = n;
        call.arguments.push_back(number);
    }
    return call;
}

} // namespace

void Runner::frames(unsigned count) {
    if (_callouts.empty()) {
        traceLine("frame(" + std::to_string(count) + ")");
        for (unsigned i = 0; i < count; ++i) {
            // The frame after a soft restart was asked carries it out: a new Director and a
            // new script state, the old one closed. One after the Director's restart was asked
            // resets the Director (a soft restart takes its place when both wait).
            const bool restarting = _purgeAsked;
            const bool resetting = !restarting && _resetAsked;
            if (restarting)
                dropDirectorHolds();
            gx::Director::getInstance()->mainLoop(kFrameTime);
            if (restarting)
                adoptRestart();
            else if (resetting)
                adoptReset();
        }
        return;
    }
    // From inside a call, as a script would: through the bound frame loop (unless skipped).
    if (_catalog.resolve("gx.Director", "mainLoop") == nullptr)
        return;
    const Step mainLoop = directorCall("mainLoop", {1.0 / 60});
    for (unsigned i = 0; i < count && i < kMaxBodyFrames; ++i)
        call(mainLoop);
}

void Runner::touch(const Step& step) {
    _touchDown = step.text == "began" || (_touchDown && step.text == "moved");
    if (!_callouts.empty()) {
        const char* function = step.text == "began"   ? "handleTouchesBegin"
                               : step.text == "moved" ? "handleTouchesMove"
                               : step.text == "ended" ? "handleTouchesEnd"
                                                      : "handleTouchesCancel";
        if (_catalog.resolve("gx.Director", function) != nullptr)
            call(directorCall(function, {0, step.x, step.y}));
        return;
    }
    traceLine("touch(\"" + step.text + "\", " + luaNumber(step.x) + ", " + luaNumber(step.y) + ")");
    gx::Director* director = gx::Director::getInstance();
    const auto x = static_cast<float>(step.x);
    const auto y = static_cast<float>(step.y);
    if (step.text == "began")
        director->handleTouchesBegin(0, x, y);
    else if (step.text == "moved")
        director->handleTouchesMove(0, x, y);
    else if (step.text == "ended")
        director->handleTouchesEnd(0, x, y);
    else
        director->handleTouchesCancel(0, x, y);
}

void Runner::key(unsigned code) {
    constexpr unsigned kKeyCodes = static_cast<unsigned>(gx::EventKeyboard::KeyCode::KEY_PLAY) + 1;
    const auto keyCode = static_cast<gx::EventKeyboard::KeyCode>(code % kKeyCodes);
    traceLine("key(" + std::to_string(code % kKeyCodes) + ")");
    gx::RefPtr<gx::EventDispatcher> dispatcher(gx::Director::getInstance()->getEventDispatcher());
    if (!dispatcher)
        return;
    gx::EventKeyboard pressed(keyCode, true);
    dispatcher->dispatchEvent(&pressed);
    gx::EventKeyboard released(keyCode, false);
    dispatcher->dispatchEvent(&released);
}

bool Runner::socketsBusy() {
    // A WebSocket connects or closes on the engine's service thread, which makes its library
    // host for each connection (a fifth of a second here): its state says when that is done.
    lua_rawgeti(L, LUA_REGISTRYINDEX, _pool);
    const int pool = lua_gettop(L);
    bool busy = false;
    for (unsigned i = 0; i < _size && !busy; ++i) {
        lua_rawgeti(L, pool, static_cast<int>(i) + 1);
        if (typeAt(-1) == "gx.WebSocket") {
            lua_getfield(L, -1, "getReadyState");
            lua_pushvalue(L, -2);
            if (lua_pcall(L, 1, 1, 0) == 0 && lua_type(L, -1) == LUA_TNUMBER) {
                const lua_Number state = lua_tonumber(L, -1);
                busy = state == 0 || state == 2;
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_settop(L, pool - 1);
    return busy;
}

void Runner::wait() {
    traceLine("wait()");
    // Until the peers have answered and the sockets are settled: 50 ms at most, 300 while a
    // socket connects, and an input's waits a second and a half in all.
    const auto start = std::chrono::steady_clock::now();
    while (_waitedMs < kMaxWaitMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++_waitedMs;
        const auto waited = std::chrono::steady_clock::now() - start;
        const bool busy = socketsBusy();
        if ((!busy && peersQuiet() && waited >= std::chrono::milliseconds(5)) ||
            waited >= std::chrono::milliseconds(busy ? 300 : 50))
            break;
    }
    frames(1);
}

void Runner::begin() {
    originalParts();
    hostKeyboard();
    _finishing = false;
    _purgeAsked = false;
    _resetAsked = false;
    _restarted = false;
    startScenes();
    // The RMI network polled each frame, as the game has it.
    RMIPollTarget::schedule(rmiPollTarget());
    _firstObject = nextObjectId();
    if (L == nullptr)
        L = openScriptState();
    ++_generation;
    _bodies.clear();
    _callouts.clear();
    _bodyRuns = 0;
    _waitedMs = 0;
    openPool();
    if (_trace)
        std::fprintf(stderr,
                     "-- A bound_calls input as Lua: frame(n), drain(), touch(phase, x, y), key(code),\n"
                     "-- text(s) and wait() stand for the host's frame steps, autorelease pool clears,\n"
                     "-- touches, keys, typing and a wait for the loopback peers. A callback with steps\n"
                     "-- of its own is bound_calls.body(caller, \"steps\"); what it does each time it runs\n"
                     "-- follows, as comments, the call it ran inside.\n"
                     "%s\nlocal pool = {gx.Director:getInstance(), "
                     "gx.Director:getInstance():getRunningScene()}\n",
                     kPrelude);
}

void Runner::startScenes() {
    gx::Director* director = gx::Director::getInstance();
    if (director->getRunningScene() == nullptr) {
        director->runWithScene(gx::Scene::create());
        director->mainLoop(kFrameTime);
    }
    // A second scene over the first, so that a script may pop one.
    director->pushScene(gx::Scene::create());
    director->mainLoop(kFrameTime);
    _scenes = 2;
}

void Runner::openPool() {
    gx::Director* director = gx::Director::getInstance();
    if (luaL_dostring(L, kPrelude) != 0) {
        std::fprintf(stderr, "bound_calls: the prelude does not run: %s\n", lua_tostring(L, -1));
        std::abort();
    }
    lua_getglobal(L, "bound_calls");
    lua_getfield(L, -1, "skipped");
    for (const std::string& what : _skippedCallbacks) {
        lua_pushboolean(L, 1);
        lua_setfield(L, -2, what.c_str());
    }
    lua_pop(L, 2);
    lua_newtable(L);
    gx::object_to_luaval(L, "gx.Director", director);
    lua_rawseti(L, -2, 1);
    gx::object_to_luaval(L, "gx.Scene", director->getRunningScene());
    lua_rawseti(L, -2, 2);
    _pool = luaL_ref(L, LUA_REGISTRYINDEX);
    _size = 2;
    _next = 0;
    _recent = {0, 1};
    if (_trace) {
        lua_getglobal(L, "bound_calls");
        lua_pushboolean(L, 1);
        lua_setfield(L, -2, "trace");
        lua_pop(L, 1);
    }
}

void Runner::dropDirectorHolds() {
    // The Director goes with the restart: what the harness holds of it must not keep its
    // scheduler, action manager or dispatcher alive (the view is kept for the next one).
    DirectorParts& parts = originalParts();
    parts.scheduler.reset();
    parts.actionManager.reset();
    parts.eventDispatcher.reset();
}

void Runner::adoptReset() {
    _resetAsked = false;
    const unsigned adoption = ++_adoptions;
    // The reset left the Director without scenes, a new file layer and texture cache, its
    // timers gone. A frame runs as the restart left it (as in the game, whose scripts start
    // their scenes later), carrying out what a reset listener asked meanwhile; then the
    // fixtures' search paths, the settings, the network's poll and two scenes again, the new
    // running scene in the pool's second slot.
    traceLine("-- the Director's restart is carried out: no scenes, a new file layer");
    gx::FileUtils::getInstance()->setSearchPaths(_searchPaths);
    applySettings();
    frames(1);
    if (_adoptions != adoption)
        return;
    RMIPollTarget::schedule(rmiPollTarget());
    startScenes();
    lua_rawgeti(L, LUA_REGISTRYINDEX, _pool);
    gx::object_to_luaval(L, "gx.Scene", gx::Director::getInstance()->getRunningScene());
    lua_rawseti(L, -2, 2);
    lua_pop(L, 1);
    traceLine("pool[2] = gx.Director:getInstance():getRunningScene()");
}

void Runner::adoptRestart() {
    _purgeAsked = false;
    _resetAsked = false;
    _restarted = true;
    ++_adoptions;
    // The game's run made a new Director, file layer and script state (and closed the old
    // one, with this input's callbacks in it); its scripts would now start the game. Here the
    // runner does: the fixtures' search paths, the Director's settings, two scenes and a new
    // pool on the new state.
    traceLine("-- the soft restart is carried out: a new Director and a new script state");
    takeParts(originalParts());
    gx::FileUtils::getInstance()->setSearchPaths(_searchPaths);
    applySettings();
    L = gx::LuaEngine::getInstance()->getLuaStack()->getLuaState();
    _callouts.clear();
    startScenes();
    openPool();
    traceLine("pool = {gx.Director:getInstance(), gx.Director:getInstance():getRunningScene()}");
}

namespace {

// No script reaches the engine from the schedules, actions and listeners a run left.
void dropCallouts(gx::Director* director) {
    gx::Scheduler* scheduler = director->getScheduler();
    scheduler->unscheduleAll();
    scheduler->setTimeScale(1.0f);
    scheduler->scheduleUpdate(director->getActionManager(), gx::Scheduler::PRIORITY_SYSTEM, false);
    director->getActionManager()->removeAllActions();
    director->getEventDispatcher()->removeAllEventListeners();
    director->getEventDispatcher()->setEnabled(true);
}

void freshScene(gx::Director* director) {
    director->popToRootScene();
    director->replaceScene(gx::Scene::create());
    director->mainLoop(kFrameTime);
    director->mainLoop(kFrameTime);
}

} // namespace

void Runner::finish() {
    traceLine("bound_calls.releaseKept()");
    lua_getglobal(L, "bound_calls");
    lua_getfield(L, -1, "releaseKept");
    if (lua_pcall(L, 0, 0, 0) != 0)
        lua_pop(L, 1);
    lua_settop(L, 0);
    // A soft restart or a restart asked last is carried out, as the next frame would; from
    // here on the input is over and a handler's purge does nothing.
    if (_purgeAsked || _resetAsked)
        frames(1);
    _finishing = true;
    gx::Director* director = gx::Director::getInstance();

    // The Director as it was: its parts, its settings, one new scene, running. The old scene
    // leaves while the script state lives, as in the game (its exit handlers still run their
    // steps); whatever they start goes with a second scene once the state is gone.
    DirectorParts& parts = originalParts();
    if (director->getOpenGLView() != parts.view.get())
        director->setOpenGLView(parts.view.get());
    if (director->getScheduler() != parts.scheduler.get())
        director->setScheduler(parts.scheduler.get());
    if (director->getActionManager() != parts.actionManager.get())
        director->setActionManager(parts.actionManager.get());
    if (director->getEventDispatcher() != parts.eventDispatcher.get())
        director->setEventDispatcher(parts.eventDispatcher.get());
    director->setNotificationNode(nullptr);
    director->setNextDeltaTimeZero(false);
    if (director->isPaused())
        director->resume();
    if (!director->isValid())
        director->startAnimation();
    if (_touchDown)
        director->handleTouchesCancel(0, 0, 0);
    _touchDown = false;
    dropCallouts(director);
    // The new scene replaces the root one: exit handlers that pop run on a stack of one.
    _scenes = 1;
    freshScene(director);
    // Sessions outlive a script state in the game; here each input starts with none.
    CLuaSessionManager::destroyInstance();
    // Focus and the host's keyboard are process-wide: each input starts without either.
    gx::ui::Widget::enableDpadNavigation(false);
    host::TextInput& keyboard = hostKeyboard().input;
    if (host::TextResponder* responder = keyboard.firstResponder())
        keyboard.resignFirstResponder(responder);
    // A soft restart's run of the game watches the network: stopped as the next one stops it.
    KelNetworkUtil::getInstance()->stopMonitoring();
    // Callbacks of this input do nothing from here on; what the exit handlers kept goes too.
    ++_generation;
    _bodies.clear();
    lua_getglobal(L, "bound_calls");
    lua_getfield(L, -1, "releaseKept");
    if (lua_pcall(L, 0, 0, 0) != 0)
        lua_pop(L, 1);
    lua_settop(L, 0);
    luaL_unref(L, LUA_REGISTRYINDEX, _pool);
    // What the game's run controller drops with a script state: work that would call back
    // into it later.
    // (A Director a script kept through a soft restart was reset without a new texture cache.)
    if (gx::TextureCache* cache = director->getTextureCache())
        cache->unbindAllImageAsync();
    SkinPreloader::getInstance()->reset();
    gx::fx::FxArchetypeCache::getInstance()->dropRunningCheckers();
    MapAStar::destroyInstance();
    gx::experimental::AudioEngine::end();
    gxsound::SimpleAudioEngine::end();
    // Its workers are joined, as at the game's reset: a transfer still under way would carry
    // into the next input and be seen there, by the leak check among others.
    gx::network::HttpClient::destroyInstance();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    _leftObjects = madeObjectsAlive();
    resetScriptState();
    dropCallouts(director);
    freshScene(director);

    applySettings();

    // Objects that outlive the state would keep its script ids, and the cached program states
    // the nodes last bound to them: a later input would see both.
    for (gx::Ref* part :
         {static_cast<gx::Ref*>(director), static_cast<gx::Ref*>(parts.scheduler.get()),
          static_cast<gx::Ref*>(parts.actionManager.get()),
          static_cast<gx::Ref*>(parts.eventDispatcher.get()), static_cast<gx::Ref*>(parts.view.get()),
          static_cast<gx::Ref*>(director->getTextureCache())})
        if (part != nullptr)
            part->_luaID = 0;
    gx::GLProgramStateCache::destroyInstance();
    gx::FileUtils::getInstance()->setSearchPaths(_searchPaths);
    gx::FileUtils::getInstance()->purgeCachedEntries();
    gx::AnimationCache::destroyInstance();
    gx::SpriteFrameCache::destroyInstance();
    // The labels' atlases, as the Director's reset drops them: kept, they would outlive the
    // process's static registry.
    gx::FontAtlasRegistry::purgeCachedData();
    gx::FontFNT::purgeCachedData();
    gx::Sprite3DCache::getInstance()->removeAllSprite3DData();
    ModelSpriteCache::getInstance()->removeAllSprite3DData();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    if (gx::TextureCache* cache = director->getTextureCache())
        cache->removeAllTextures();
}

void Runner::applySettings() {
    gx::Director* director = gx::Director::getInstance();
    gx::GLView* view = originalParts().view.get();
    view->setFrameSize(960, 640);
    view->setDesignResolutionSize(960, 640, gx::ResolutionPolicy::EXACT_FIT);
    if (director->getContentScaleFactor() != 1.0f)
        director->setContentScaleFactor(1.0f);
    director->resetMatrixStack();
    director->setProjection(gx::Director::Projection::_2D);
    director->setAnimationInterval(kFrameTime);
    director->setDisplayStats(false);
    director->setGLDefaultValues();
}

std::uint64_t Runner::nextObjectId() {
    struct Probe : gx::Ref {};
    const Probe probe;
    return probe._ID + 1;
}

unsigned Runner::madeObjectsAlive() {
    // Made during the input and alive now, with the scenes, schedules, listeners and pool of
    // the input gone: leaked, or kept by a cache. A freed object's value should hold no
    // address; one the engine failed to clear may point at freed or reused memory, so the id
    // is copied from where it would lie, never read through the object's type.
    unsigned alive = 0;
    if (!__asan_address_is_poisoned)
        return alive;
    static const std::ptrdiff_t idOffset = [] {
        struct Probe : gx::Ref {};
        const Probe probe;
        return reinterpret_cast<const char*>(&probe._ID) -
               reinterpret_cast<const char*>(static_cast<const gx::Ref*>(&probe));
    }();
    lua_getglobal(L, "bound_calls");
    lua_getfield(L, -1, "made");
    const int made = lua_gettop(L);
    for (int i = 1; lua_rawgeti(L, made, i), !lua_isnil(L, -1); ++i) {
        // Only engine objects: a WebSocket or a session manager is no gx.Ref.
        void* const* box = static_cast<void* const*>(lua_touserdata(L, -1));
        const char* object =
            box != nullptr && _catalog.isA(typeAt(-1), "gx.Ref") ? static_cast<const char*>(*box) : nullptr;
        std::uint64_t id = 0;
        if (object != nullptr && !__asan_address_is_poisoned(object + idOffset) &&
            !__asan_address_is_poisoned(object + idOffset + sizeof id - 1)) {
            std::memcpy(&id, object + idOffset, sizeof id);
            if (id >= _firstObject)
                ++alive;
        }
        lua_pop(L, 1);
    }
    lua_settop(L, made - 2);
    return alive;
}

void Runner::resetScriptState() {
    // A state grown well past a new one's size is made anew: what it keeps of earlier inputs
    // (handlers of objects that never went) costs more to walk than a new state to make. So is
    // the state a soft restart's run of the game made, with modules of its own: the next input
    // starts as every other.
    if (_restarted || lua_gc(L, LUA_GCCOUNT, 0) > kRenewKilobytes) {
        closeScriptState();
        L = nullptr;
        return;
    }
    // What closing the state does to the engine, with the state kept: the script objects,
    // handler ids and views it knew are forgotten (the maps start empty), and the values
    // only those held are collected, running the collectors of the objects scripts owned.
    lua_getglobal(L, "bound_calls");
    lua_getfield(L, -1, "retire");
    if (lua_pcall(L, 0, 0, 0) != 0)
        lua_pop(L, 1);
    lua_pushnil(L);
    lua_setglobal(L, "bound_calls");
    gx::ScriptRefMaps::open(L);
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
}

std::string Runner::typeAt(int index) {
    if (!lua_getmetatable(L, index))
        return "";
    lua_rawget(L, LUA_REGISTRYINDEX);
    std::string type = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return type;
}

void Runner::pushObject(const Argument& argument, std::string* text) {
    int slot = -1;
    switch (argument.kind) {
    case Argument::Kind::Caller:
    case Argument::Kind::Passed:
        if (_callouts.empty()) {
            lua_pushnil(L);
            *text = "nil";
            return;
        }
        lua_pushvalue(L, argument.kind == Argument::Kind::Caller ? _callouts.back().caller
                                                                 : _callouts.back().passed);
        *text = argument.kind == Argument::Kind::Caller ? "self" : "arg";
        pushParents(argument.up, text);
        return;
    case Argument::Kind::Recent:
        if (argument.index >= 1 && argument.index <= _recent.size())
            slot = static_cast<int>(_recent[_recent.size() - argument.index]);
        break;
    case Argument::Kind::Object:
        slot = _size == 0 ? -1 : static_cast<int>(argument.index % _size);
        break;
    default: {
        lua_rawgeti(L, LUA_REGISTRYINDEX, _pool);
        std::vector<int> matches;
        for (unsigned i = 0; i < _size; ++i) {
            lua_rawgeti(L, -1, static_cast<int>(i) + 1);
            if (_catalog.isA(typeAt(-1), argument.text))
                matches.push_back(static_cast<int>(i));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        if (!matches.empty())
            slot = matches[argument.index % matches.size()];
        break;
    }
    }
    if (slot < 0) {
        lua_pushnil(L);
        *text = "nil";
        return;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, _pool);
    lua_rawgeti(L, -1, slot + 1);
    lua_remove(L, -2);
    *text = "pool[" + std::to_string(slot + 1) + "]";
    pushParents(argument.up, text);
}

void Runner::pushParents(unsigned up, std::string* text) {
    for (unsigned i = 0; i < up; ++i) {
        lua_getglobal(L, "bound_calls");
        lua_getfield(L, -1, "parent");
        lua_remove(L, -2);
        lua_insert(L, -2);
        if (lua_pcall(L, 1, 1, 0) != 0) {
            lua_pop(L, 1);
            lua_pushnil(L);
        }
        *text = "bound_calls.parent(" + *text + ")";
    }
}

void Runner::pushArgument(const Argument& argument, int caller, const std::string& callerText,
                          std::string* text) {
    switch (argument.kind) {
    case Argument::Kind::Nil:
        lua_pushnil(L);
        *text = "nil";
        return;
    case Argument::Kind::Boolean:
        lua_pushboolean(L, argument.boolean ? 1 : 0);
        *text = argument.boolean ? "true" : "false";
        return;
    case Argument::Kind::Number:
        lua_pushnumber(L, argument.number);
        *text = luaNumber(argument.number);
        return;
    case Argument::Kind::String: {
        // No paths: a string names a fixture, a node or a peer, never a place outside.
        const std::string safe = loopbackText(argument.text);
        lua_pushlstring(L, safe.data(), safe.size());
        Argument quoted = argument;
        quoted.text = safe;
        *text = printArgument(quoted);
        return;
    }
    case Argument::Kind::Object:
    case Argument::Kind::TypedObject:
    case Argument::Kind::Recent:
    case Argument::Kind::Caller:
    case Argument::Kind::Passed:
        pushObject(argument, text);
        return;
    case Argument::Kind::Table: {
        lua_newtable(L);
        const int table = lua_gettop(L);
        *text = "{";
        int position = 1;
        for (const auto& item : argument.items) {
            std::string itemText;
            if (text->size() > 1)
                *text += ", ";
            if (item.first.empty()) {
                pushArgument(item.second, caller, callerText, &itemText);
                lua_rawseti(L, table, position++);
                *text += itemText;
            } else {
                pushArgument(item.second, caller, callerText, &itemText);
                lua_setfield(L, table, item.first.c_str());
                *text += "[\"" + item.first + "\"] = " + itemText;
            }
        }
        *text += "}";
        return;
    }
    case Argument::Kind::Function:
        if (argument.hasBody) {
            pushCallback(argument, caller, callerText, text);
            return;
        }
        lua_getglobal(L, "bound_calls");
        lua_getfield(L, -1, "callback");
        lua_remove(L, -2);
        lua_pushstring(L, argument.text.c_str());
        if (caller != 0)
            lua_pushvalue(L, caller);
        else
            lua_pushnil(L);
        lua_call(L, 2, 1);
        *text = "bound_calls.callback(\"" + argument.text + "\", " + (caller != 0 ? callerText : "nil") + ")";
        return;
    }
}

void Runner::pushCallback(const Argument& argument, int caller, const std::string& callerText,
                          std::string* text) {
    _bodies.push_back(&argument);
    lua_pushlightuserdata(L, this);
    lua_pushnumber(L, _generation);
    lua_pushnumber(L, static_cast<double>(_bodies.size() - 1));
    if (caller != 0)
        lua_pushvalue(L, caller);
    else
        lua_pushnil(L);
    lua_pushcclosure(L, callbackEntry, 4);
    Argument steps;
    steps.kind = Argument::Kind::String;
    steps.text = printArgument(argument);
    steps.text = steps.text.substr(3, steps.text.size() - 4);
    *text = "bound_calls.body(" + (caller != 0 ? callerText : std::string("nil")) + ", " +
            printArgument(steps) + ") --[[fn " + std::to_string(_bodies.size()) + "]]";
}

int Runner::callbackEntry(lua_State* state) {
    auto* runner = static_cast<Runner*>(lua_touserdata(state, lua_upvalueindex(1)));
    if (runner == nullptr || runner->L != state ||
        lua_tonumber(state, lua_upvalueindex(2)) != runner->_generation)
        return 0;
    return runner->runBody(state);
}

int Runner::runBody(lua_State* state) {
    const auto index = static_cast<std::size_t>(lua_tonumber(state, lua_upvalueindex(3)));
    if (index >= _bodies.size() || _callouts.size() >= kMaxCallouts || _bodyRuns >= kMaxBodyRuns)
        return 0;
    ++_bodyRuns;
    const int arguments = lua_gettop(L);
    Callout callout;
    callout.number = static_cast<unsigned>(index + 1);
    int passed = 0;
    for (int i = 1; i <= arguments && passed == 0; ++i)
        if (lua_type(L, i) == LUA_TUSERDATA)
            passed = i;
    // A touch handler that claims its touch sees it move and end; a callback given a node (an
    // enumeration's) answers no, so that the enumeration goes on.
    const bool answer = passed == 0 || !_catalog.isA(typeAt(passed), "gx.Node");
    if (passed != 0)
        lua_pushvalue(L, passed);
    else
        lua_pushnil(L);
    callout.passed = lua_gettop(L);
    // A callback given to a class (a create) has for its caller the object the engine passes.
    lua_pushvalue(L, lua_upvalueindex(4));
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushvalue(L, callout.passed);
    }
    callout.caller = lua_gettop(L);
    const std::string indent(2 * _callouts.size(), ' ');
    _callouts.push_back(callout);
    traceLine("--" + indent + " fn " + std::to_string(callout.number) + " runs");
    const Argument* body = _bodies[index];
    for (const Step& one : body->body) {
        const int top = lua_gettop(L);
        std::string captured;
        std::swap(captured, _inner);
        ++_capturing;
        step(one);
        --_capturing;
        std::swap(captured, _inner);
        // The steps of a callback show as comments under the call it ran in.
        std::size_t at = 0;
        while (at < captured.size()) {
            const std::size_t end = captured.find('\n', at);
            const std::string line = captured.substr(at, end - at);
            traceLine(line.compare(0, 2, "--") == 0 ? line : "--" + indent + "   " + line);
            at = end == std::string::npos ? captured.size() : end + 1;
        }
        lua_settop(L, top);
    }
    _callouts.pop_back();
    lua_pushboolean(L, answer ? 1 : 0);
    return 1;
}

void Runner::call(const Step& step) {
    const Function* function = nullptr;
    std::string selfText;
    int self = 0;
    bool classCall = step.target.kind == Argument::Kind::String;
    if (classCall) {
        const auto& types = _catalog.types();
        if (types.empty())
            return;
        const ClassInfo* info = _catalog.find(step.target.text);
        if (info == nullptr)
            info = _catalog.find(types[hashOf(step.target.text) % types.size()]);
        pushClassTable(info->type);
        self = lua_gettop(L);
        selfText = info->type;
        function = _catalog.resolve(info->type, step.function);
        if (function == nullptr && !info->functions.empty() && !_catalog.has(info->type, step.function))
            function = info->functions[hashOf(step.function) % info->functions.size()];
    } else {
        pushObject(step.target, &selfText);
        self = lua_gettop(L);
        if (lua_isnil(L, self))
            return;
        const std::string type = typeAt(self);
        function = _catalog.resolve(type, step.function);
        const ClassInfo* info = _catalog.find(type);
        // A name that is no function picks one by its place; an excluded one calls nothing.
        if (function == nullptr && info != nullptr && !info->functions.empty() &&
            !_catalog.has(type, step.function))
            function = info->functions[hashOf(step.function) % info->functions.size()];
    }
    if (function == nullptr)
        return;
    // The tolua table's functions, and a plain table's, take no table before their arguments.
    const bool free = _catalog.isFree(function->owner);
    _catalog.pushFunction(L, function->owner, function->name);
    if (!lua_isfunction(L, -1))
        return;
    const int callee = lua_gettop(L);
    if (!free)
        lua_pushvalue(L, self);
    std::string line = "pcall(" + function->owner + "." + function->name + (free ? "" : ", " + selfText);
    for (const Argument& argument : step.arguments) {
        std::string text;
        pushArgument(argument, classCall ? 0 : self, selfText, &text);
        line += ", " + text;
    }
    line += ")";
    const int first = free ? callee + 1 : callee + 2;
    const int count = lua_gettop(L) - first + 1;
    const Gate gate = check(*function, first, count);
    if (!gate.allowed) {
        traceLine("-- not called, " + gate.why + ": " + line);
        return;
    }
    std::string outer;
    std::swap(outer, _inner);
    ++_capturing;
    const int status = lua_pcall(L, lua_gettop(L) - callee, LUA_MULTRET, 0);
    --_capturing;
    std::string inner;
    std::swap(inner, _inner);
    _inner = std::move(outer);
    std::string results;
    if (status == 0) {
        called(*function, self, gate);
        addResults(callee, lua_gettop(L), &results);
    } else if (_trace && lua_isstring(L, -1)) {
        line += " -- " + std::string(lua_tostring(L, -1));
    }
    if (results.empty()) {
        traceLine(line);
    } else {
        traceLine("do");
        traceLine("  local r = {" + line + "}");
        traceLine(results + "end");
    }
    if (!inner.empty())
        traceLine(inner.substr(0, inner.size() - 1));
}

void Runner::pushClassTable(const std::string& type) {
    _catalog.pushTable(L, type);
}

Runner::Gate Runner::check(const Function& function, int first, int count) {
    Gate gate;
    if (function.owner != "gx.Director")
        return gate;
    // The frame that carries out a soft restart closes the script state: a script's own call
    // of it would return into a closed state. The host steps that frame, and the one of the
    // Director's restart, after which the runner sets up its scenes again.
    if (function.name == "mainLoop" && (_purgeAsked || _resetAsked)) {
        gate.allowed = false;
        gate.why = "a restart waits for the host's frame";
    } else if (function.name == "popScene" && _scenes <= 1) {
        // An empty scene stack ends the program: a script may pop all but the last scene.
        gate.allowed = false;
        gate.why = "the last scene";
    } else if (function.name == "popToSceneStackLevel") {
        gate.level = count >= 1 && lua_type(L, first) == LUA_TNUMBER ? lua_tonumber(L, first) : 0;
        if (!(gate.level >= 1 && gate.level < 1e9)) {
            gate.allowed = false;
            gate.why = "below level 1";
        }
    } else if (function.name == "pushScene" || function.name == "runWithScene") {
        gate.scene = count >= 1 && lua_type(L, first) == LUA_TUSERDATA;
    }
    return gate;
}

void Runner::called(const Function& function, int self, const Gate& gate) {
    if (function.owner == "gx.Director") {
        if (function.name == "restart")
            _resetAsked = true;
        // The stack's size as the harness counts it, so that its floor holds.
        if (function.name == "popScene")
            --_scenes;
        else if (function.name == "popToRootScene")
            _scenes = 1;
        else if (function.name == "popToSceneStackLevel")
            _scenes = std::min(_scenes, static_cast<unsigned>(gate.level));
        else if (gate.scene)
            ++_scenes;
        return;
    }
    if (function.owner != "gx.Ref" || lua_type(L, self) != LUA_TUSERDATA)
        return;
    // A script's own retain is let go at the end as "keep" is; its release or autorelease
    // balances one of them. A release past them is left to the engine.
    const char* helper = function.name == "retain"                                      ? "keepCounted"
                         : function.name == "release" || function.name == "autorelease" ? "unkeep"
                                                                                        : nullptr;
    if (helper == nullptr)
        return;
    lua_getglobal(L, "bound_calls");
    lua_getfield(L, -1, helper);
    lua_remove(L, -2);
    lua_pushvalue(L, self);
    if (lua_pcall(L, 1, 0, 0) != 0)
        lua_pop(L, 1);
}

void Runner::keep(const Step& step) {
    std::string text;
    pushObject(step.target, &text);
    if (lua_type(L, -1) != LUA_TUSERDATA)
        return;
    traceLine("bound_calls.keep(" + text + ")");
    lua_getglobal(L, "bound_calls");
    lua_getfield(L, -1, "keep");
    lua_pushvalue(L, -3);
    if (lua_pcall(L, 1, 0, 0) != 0)
        lua_pop(L, 1);
}

void Runner::addResults(int first, int last, std::string* trace) {
    // A few objects of each call join the pool: direct results and the items of a result table.
    unsigned added = 0;
    for (int i = first; i <= last && added < 4; ++i) {
        const std::string resultText = "r[" + std::to_string(i - first + 2) + "]";
        if (lua_type(L, i) == LUA_TUSERDATA) {
            addToPool(i, resultText, trace);
            ++added;
        } else if (lua_type(L, i) == LUA_TTABLE) {
            for (int j = 1; j <= 8 && added < 4; ++j) {
                lua_rawgeti(L, i, j);
                if (lua_type(L, -1) == LUA_TUSERDATA) {
                    addToPool(lua_gettop(L), resultText + "[" + std::to_string(j) + "]", trace);
                    ++added;
                }
                lua_pop(L, 1);
            }
        }
    }
}

void Runner::addToPool(int index, const std::string& text, std::string* trace) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, _pool);
    const int pool = lua_gettop(L);
    unsigned slot = _size;
    for (unsigned i = 0; i < _size; ++i) {
        lua_rawgeti(L, pool, static_cast<int>(i) + 1);
        const bool same = lua_rawequal(L, -1, index) != 0;
        lua_pop(L, 1);
        if (same) {
            slot = i;
            break;
        }
    }
    if (slot < _size) {
        // An object the pool holds already counts as the latest again.
        _recent.erase(std::remove(_recent.begin(), _recent.end(), slot), _recent.end());
        _recent.push_back(slot);
        lua_pop(L, 1);
        return;
    }
    if (_size < kPoolSize)
        ++_size;
    else
        slot = 2 + _next++ % (kPoolSize - 2);
    _recent.erase(std::remove(_recent.begin(), _recent.end(), slot), _recent.end());
    _recent.push_back(slot);
    lua_pushvalue(L, index);
    lua_rawseti(L, pool, static_cast<int>(slot) + 1);
    // Every object that joined the pool, for the count of those the input leaves alive.
    lua_getglobal(L, "bound_calls");
    lua_getfield(L, -1, "made");
    lua_pushvalue(L, index);
    lua_rawseti(L, -2, static_cast<int>(lua_objlen(L, -2)) + 1);
    lua_pop(L, 2);
    lua_pop(L, 1);
    *trace += "  pool[" + std::to_string(slot + 1) + "] = " + text + "\n";
}

} // namespace boundcalls
