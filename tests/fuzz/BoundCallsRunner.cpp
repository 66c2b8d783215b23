#include "BoundCallsRunner.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include <lua.hpp>

#include "2d/AnimationCache.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "3d/Sprite3DCache.h"
#include "actions/ActionManager.h"
#include "audio/AudioEngine.h"
#include "base/AutoreleasePool.h"
#include "base/ScriptEngineHolder.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/IMEDispatcher.h"
#include "io/FileUtils.h"
#include "game/astar/MapAStar.h"
#include "game/fx/FxArchetypeCache.h"
#include "game/services/KelUtilManualBindings.h"
#include "game/skin/KelSkinManualBindings.h"
#include "game/skin/ModelSpriteCache.h"
#include "game/skin/SkinPreloader.h"
#include "game/spx/KelSpxManualBindings.h"
#include "platform/GLView.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/TextureCache.h"
#include "scheduler/Scheduler.h"
#include "scripting/LuaAudioEngine.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaMethodLookup.h"
#include "scripting/LuaStack.h"
#include "scripting/LuaTMXBindings.h"
#include "scripting/LuaUiManualBindings.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/generated/SkinBindings.h"
#include "scripting/generated/SpxBindings.h"
#include "scripting/generated/UtilBindings.h"

namespace boundcalls {

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;

// The script side of the harness. A callback "fn:<what>" acts on its caller: the object the
// call was made on, else the object the engine passes first. "keep" retains an object for the
// script; "fn:release" lets one of those go from inside a call; the rest go at the end.
const char kPrelude[] = R"(
bound_calls = {kept = {}}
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
function bound_calls.callback(what, caller)
  return function(...)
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

DirectorParts& originalParts() {
    static DirectorParts* parts = [] {
        gx::Director* director = gx::Director::getInstance();
        auto* made = new DirectorParts;
        made->scheduler.reset(director->getScheduler());
        made->actionManager.reset(director->getActionManager());
        made->eventDispatcher.reset(director->getEventDispatcher());
        made->view.reset(director->getOpenGLView());
        return made;
    }();
    return *parts;
}

} // namespace

lua_State* openScriptState() {
    gx::LuaEngine* engine = gx::LuaEngine::getInstance();
    gx::ScriptEngineHolder::getInstance()->setScriptEngine(engine);
    lua_State* L = engine->getLuaStack()->getLuaState();
    gx::registerUiManualBindings(L);
    gx::registerAudioEngineManualBindings(L);
    gx::LuaTMXBindings::registerExperimentalFunctions(L);
    gx::register_all_skin(L);
    registerKelSkinManualBindings(L);
    gx::register_all_util(L);
    registerKelUtilManualBindings(L);
    gx::register_all_spx(L);
    registerKelSpxManualBindings(L);
    gx::LuaMethodLookup::install(L);
    lua_settop(L, 0);
    return L;
}

void closeScriptState() {
    gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
}

void Runner::traceLine(const std::string& line) {
    if (_trace)
        std::fprintf(stderr, "%s\n", line.c_str());
}

void Runner::run(const std::vector<Step>& steps) {
    begin();
    for (const Step& step : steps) {
        switch (step.kind) {
        case Step::Kind::Call:
            call(step);
            break;
        case Step::Kind::Frame:
            traceLine("frame(" + std::to_string(step.count) + ")");
            for (unsigned i = 0; i < step.count; ++i)
                gx::Director::getInstance()->mainLoop(kFrameTime);
            break;
        case Step::Kind::Gc:
            traceLine("collectgarbage()");
            lua_gc(L, LUA_GCCOLLECT, 0);
            break;
        case Step::Kind::Drain:
            traceLine("drain()");
            gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
            break;
        case Step::Kind::Touch: {
            traceLine("touch(\"" + step.text + "\", " + luaNumber(step.x) + ", " + luaNumber(step.y) + ")");
            gx::Director* director = gx::Director::getInstance();
            const auto x = static_cast<float>(step.x);
            const auto y = static_cast<float>(step.y);
            _touchDown = step.text == "began" || (_touchDown && step.text == "moved");
            if (step.text == "began")
                director->handleTouchesBegin(0, x, y);
            else if (step.text == "moved")
                director->handleTouchesMove(0, x, y);
            else if (step.text == "ended")
                director->handleTouchesEnd(0, x, y);
            else
                director->handleTouchesCancel(0, x, y);
            break;
        }
        case Step::Kind::Text: {
            Argument quoted;
            quoted.kind = Argument::Kind::String;
            quoted.text = step.text;
            traceLine("text(" + printArgument(quoted) + ")");
            gx::IMEDispatcher::sharedDispatcher()->dispatchInsertText(step.text.data(), step.text.size());
            break;
        }
        case Step::Kind::Keep:
            keep(step);
            break;
        }
        lua_settop(L, 0);
    }
    finish();
}

void Runner::begin() {
    gx::Director* director = gx::Director::getInstance();
    originalParts();
    if (director->getRunningScene() == nullptr) {
        director->runWithScene(gx::Scene::create());
        director->mainLoop(kFrameTime);
    }
    L = openScriptState();
    if (luaL_dostring(L, kPrelude) != 0) {
        std::fprintf(stderr, "bound_calls: the prelude does not run: %s\n", lua_tostring(L, -1));
        std::abort();
    }
    lua_newtable(L);
    gx::object_to_luaval(L, "gx.Director", director);
    lua_rawseti(L, -2, 1);
    gx::object_to_luaval(L, "gx.Scene", director->getRunningScene());
    lua_rawseti(L, -2, 2);
    _pool = luaL_ref(L, LUA_REGISTRYINDEX);
    _size = 2;
    if (_trace) {
        lua_getglobal(L, "bound_calls");
        lua_pushboolean(L, 1);
        lua_setfield(L, -2, "trace");
        lua_pop(L, 1);
    }
    _next = 0;
    if (_trace) {
        std::fprintf(stderr,
                     "-- A bound_calls input as Lua: frame(n), drain(), touch(phase, x, y) and text(s)\n"
                     "-- stand for the host's frame steps, autorelease pool clears, touches and typing.\n"
                     "%s\nlocal pool = {gx.Director:getInstance(), "
                     "gx.Director:getInstance():getRunningScene()}\n",
                     kPrelude);
    }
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
    gx::Director* director = gx::Director::getInstance();
    traceLine("bound_calls.releaseKept()");
    lua_getglobal(L, "bound_calls");
    lua_getfield(L, -1, "releaseKept");
    if (lua_pcall(L, 0, 0, 0) != 0)
        lua_pop(L, 1);
    lua_settop(L, 0);
    luaL_unref(L, LUA_REGISTRYINDEX, _pool);

    // The Director as it was: its parts, its settings, one new scene, running. The old scene
    // leaves while the script state lives, as in the game; whatever its exit handlers start
    // goes with a second scene once the state is gone.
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
    freshScene(director);
    // What the game's run controller drops with a script state: work that would call back
    // into it later.
    director->getTextureCache()->unbindAllImageAsync();
    SkinPreloader::getInstance()->reset();
    gx::fx::FxArchetypeCache::getInstance()->dropRunningCheckers();
    MapAStar::destroyInstance();
    gx::experimental::AudioEngine::end();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    closeScriptState();
    L = nullptr;
    dropCallouts(director);
    freshScene(director);

    parts.view->setFrameSize(960, 640);
    parts.view->setDesignResolutionSize(960, 640, gx::ResolutionPolicy::EXACT_FIT);
    if (director->getContentScaleFactor() != 1.0f)
        director->setContentScaleFactor(1.0f);
    director->resetMatrixStack();
    director->setProjection(gx::Director::Projection::_2D);
    director->setAnimationInterval(kFrameTime);
    director->setDisplayStats(false);
    director->setGLDefaultValues();

    // Objects that outlive the state would keep its script ids, and the cached program states
    // the nodes last bound to them: a later input would see both.
    for (gx::Ref* part :
         {static_cast<gx::Ref*>(director), static_cast<gx::Ref*>(parts.scheduler.get()),
          static_cast<gx::Ref*>(parts.actionManager.get()),
          static_cast<gx::Ref*>(parts.eventDispatcher.get()), static_cast<gx::Ref*>(parts.view.get()),
          static_cast<gx::Ref*>(director->getTextureCache())})
        part->_luaID = 0;
    gx::GLProgramStateCache::destroyInstance();
    gx::FileUtils::getInstance()->setSearchPaths(_searchPaths);
    gx::FileUtils::getInstance()->purgeCachedEntries();
    gx::AnimationCache::destroyInstance();
    gx::SpriteFrameCache::destroyInstance();
    gx::Sprite3DCache::getInstance()->removeAllSprite3DData();
    ModelSpriteCache::getInstance()->removeAllSprite3DData();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    director->getTextureCache()->removeAllTextures();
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
    lua_rawgeti(L, LUA_REGISTRYINDEX, _pool);
    int slot = -1;
    if (argument.kind == Argument::Kind::Object) {
        slot = _size == 0 ? -1 : static_cast<int>(argument.index % _size);
    } else {
        std::vector<int> matches;
        for (unsigned i = 0; i < _size; ++i) {
            lua_rawgeti(L, -1, static_cast<int>(i) + 1);
            if (_catalog.isA(typeAt(-1), argument.text))
                matches.push_back(static_cast<int>(i));
            lua_pop(L, 1);
        }
        if (!matches.empty())
            slot = matches[argument.index % matches.size()];
    }
    if (slot < 0) {
        lua_pop(L, 1);
        lua_pushnil(L);
        *text = "nil";
        return;
    }
    lua_rawgeti(L, -1, slot + 1);
    lua_remove(L, -2);
    *text = "pool[" + std::to_string(slot + 1) + "]";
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
        // No paths: a string names a fixture or a node, never a place outside the search path.
        std::string safe = argument.text;
        for (char& c : safe)
            if (c == '/' || c == '\\')
                c = '_';
        lua_pushlstring(L, safe.data(), safe.size());
        Argument quoted = argument;
        quoted.text = safe;
        *text = printArgument(quoted);
        return;
    }
    case Argument::Kind::Object:
    case Argument::Kind::TypedObject:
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

void Runner::call(const Step& step) {
    const Function* function = nullptr;
    std::string selfText;
    int self = 0;
    if (step.target.kind == Argument::Kind::String) {
        const auto& types = _catalog.types();
        if (types.empty())
            return;
        const ClassInfo* info = _catalog.find(step.target.text);
        if (info == nullptr)
            info = _catalog.find(types[hashOf(step.target.text) % types.size()]);
        luaL_getmetatable(L, info->type.c_str());
        self = lua_gettop(L);
        selfText = info->type;
        function = _catalog.resolve(info->type, step.function);
        if (function == nullptr && !info->functions.empty())
            function = info->functions[hashOf(step.function) % info->functions.size()];
    } else {
        pushObject(step.target, &selfText);
        self = lua_gettop(L);
        if (lua_isnil(L, self))
            return;
        const std::string type = typeAt(self);
        function = _catalog.resolve(type, step.function);
        const ClassInfo* info = _catalog.find(type);
        if (function == nullptr && info != nullptr && !info->functions.empty())
            function = info->functions[hashOf(step.function) % info->functions.size()];
    }
    if (function == nullptr)
        return;
    luaL_getmetatable(L, function->owner.c_str());
    lua_getfield(L, -1, function->name.c_str());
    lua_remove(L, -2);
    if (!lua_isfunction(L, -1))
        return;
    lua_pushvalue(L, self);
    std::string line = "pcall(" + function->owner + "." + function->name + ", " + selfText;
    const bool objectTarget = step.target.kind != Argument::Kind::String;
    for (const Argument& argument : step.arguments) {
        std::string text;
        pushArgument(argument, objectTarget ? self : 0, selfText, &text);
        line += ", " + text;
    }
    line += ")";
    const int base = self + 1;
    std::string results;
    if (lua_pcall(L, static_cast<int>(step.arguments.size()) + 1, LUA_MULTRET, 0) == 0)
        addResults(base, lua_gettop(L), &results);
    else if (_trace && lua_isstring(L, -1))
        line += " -- " + std::string(lua_tostring(L, -1));
    if (results.empty()) {
        traceLine(line);
    } else {
        traceLine("do");
        traceLine("  local r = {" + line + "}");
        traceLine(results + "end");
    }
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
    for (unsigned i = 0; i < _size; ++i) {
        lua_rawgeti(L, pool, static_cast<int>(i) + 1);
        const bool same = lua_rawequal(L, -1, index) != 0;
        lua_pop(L, 1);
        if (same) {
            lua_pop(L, 1);
            return;
        }
    }
    unsigned slot = _size;
    if (_size < kPoolSize)
        ++_size;
    else
        slot = 2 + _next++ % (kPoolSize - 2);
    lua_pushvalue(L, index);
    lua_rawseti(L, pool, static_cast<int>(slot) + 1);
    lua_pop(L, 1);
    *trace += "  pool[" + std::to_string(slot + 1) + "] = " + text + "\n";
}

} // namespace boundcalls
