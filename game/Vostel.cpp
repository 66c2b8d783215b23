#include "game/Vostel.h"

#include <new>
#include <string>

#include <lua.hpp>

#include "audio/AudioEngine.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "io/FileUtils.h"
#include "base/Log.h"
#include "io/ResourceManager.h"
#include "base/ScriptEngineHolder.h"
#include "game/EmbeddedScript.h"
#include "game/LuaObjcBridge.h"
#include "game/ScriptPackageStore.h"
#include "game/VostelBinding.h"
#include "game/astar/MapAStar.h"
#include "game/fx/FxArchetypeCache.h"
#include "game/services/KelDeviceStatusListener.h"
#include "game/services/KelNetworkUtil.h"
#include "game/services/KelUserSystemManualBindings.h"
#include "game/services/KelUtilManualBindings.h"
#include "game/services/TamAudioManager.h"
#include "game/services/TamCameraManager.h"
#include "game/services/TamHttpClient.h"
#include "game/services/TamHttpServer.h"
#include "game/services/TamEngineUtil.h"
#include "game/services/TamPushNotificationCenter.h"
#include "game/services/UserSystemManager.h"
#include "game/skin/KelSkinManualBindings.h"
#include "game/skin/SkinPreloader.h"
#include "game/spx/KelSpxManualBindings.h"
#include "game/rmi/RMIPollTarget.h"
#include "game/rmi/RmiBinding.h"
#include "network/HttpClient.h"
#include "nxe/server/CRMIServer.h"
#include "nxf/memory/CAllocator.h"
#include "scheduler/ScheduledWork.h"
#include "scripting/LuaAudioEngine.h"
#include "scripting/LuaTMXBindings.h"
#include "scripting/LuaSimpleAudioEngine.h"
#include "scripting/LuaUiManualBindings.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaLoader.h"
#include "scripting/LuaMethodLookup.h"
#include "scripting/LuaWebSocket.h"
#include "scripting/ScriptProfiler.h"
#include "scripting/generated/SkinBindings.h"
#include "scripting/generated/SpxBindings.h"
#include "scripting/generated/UsersystemBindings.h"
#include "scripting/generated/UtilBindings.h"

extern "C" {
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
int luaopen_cjson(lua_State* L);
}

namespace {

Vostel* s_vostel = nullptr;
bool s_rmiStarted = false;
RMIPollTarget* s_pollTarget = nullptr;

// The Director's reset comes after purgeGame at a soft restart, and at the program's end,
// before the file layer and the scheduler go: the services that run threads of their own
// stop and join them here.
void stopServiceThreads(gx::EventCustom*) {
    TamHttpClient::stopAllDownloads();
    TamHttpServer::destroyInstance();
    gx::network::HttpClient::destroyInstance();
    gx::experimental::AudioEngine::end();
}

void onDirectorReset(gx::EventCustom* event);

// After a restart in place (director:restart()), which keeps its Director and runs on: what a
// run of the game set up on the Director and the reset removed is set up again, the network's
// poll and the reset's own listener.
void setUpAgainAfterRestart() {
    if (!gx::Director::exists())
        return;
    gx::Director::getInstance()->getEventDispatcher()->addCustomEventListener(gx::Director::EVENT_RESET,
                                                                              onDirectorReset);
    if (s_pollTarget != nullptr && !s_pollTarget->isPolling())
        RMIPollTarget::schedule(s_pollTarget);
}

// The reset comes before every teardown: the service threads stop, and the setting up again
// waits in the main-thread queue. A restart in place runs it at its first frame; a purge (a soft
// restart, the program's end) closes the queue with the Director, and it never runs.
void onDirectorReset(gx::EventCustom* event) {
    stopServiceThreads(event);
    gx::ScheduledWork::performOnMain(setUpAgainAfterRestart);
}

int loadFromPackages(lua_State* L) {
    loader_Script(ScriptPackageStore::getInstance(), L);
    return 1;
}

// Whether `require` of the name would find something: loaded or preloaded already, in the
// script packages, a script file of the engine's loader, or one on Lua's own search paths.
bool hasModule(lua_State* L, const std::string& name) {
    bool known = false;
    const int top = lua_gettop(L);
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        for (const char* table : {"loaded", "preload"}) {
            lua_getfield(L, -1, table);
            if (lua_istable(L, -1)) {
                lua_getfield(L, -1, name.c_str());
                known = known || !lua_isnil(L, -1);
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
        }
        for (const char* paths : {"path", "cpath"}) {
            lua_getfield(L, -1, "searchpath");
            lua_pushstring(L, name.c_str());
            lua_getfield(L, -3, paths);
            if (lua_isfunction(L, -3) && lua_isstring(L, -1) && lua_pcall(L, 2, 1, 0) == 0)
                known = known || lua_isstring(L, -1);
            lua_settop(L, top + 1);
        }
    }
    lua_settop(L, top);
    return known || ScriptPackageStore::getInstance()->findModule(name) != nullptr || gx::hasScriptFile(name);
}

} // namespace

Vostel* Vostel::getInstance() {
    if (s_vostel == nullptr)
        s_vostel = new (std::nothrow) Vostel();
    return s_vostel;
}

Vostel::Vostel() {
    locateUpdateFiles();
}

void Vostel::locateUpdateFiles() {
    const std::string writable = gx::FileUtils::getInstance()->getWritablePath();
    _updatePath = writable + "update/";
    _versionFilePath = writable + "updateInfo.db";
}

int Vostel::run() {
    gx::logToSystem("******** VosTel run **********");
    // After a soft restart this closes the previous script state.
    gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
    // The file layer is made anew by a restart of the shell; its writable path is the one in force.
    locateUpdateFiles();
    registerScriptPackageLoader();
    gx::LuaEngine* engine = gx::LuaEngine::getInstance();
    registerKelScriptModules(engine->getLuaStack()->getLuaState());
    gx::LuaMethodLookup::install(engine->getLuaStack()->getLuaState());

    gx::Director* director = gx::Director::getInstance();
    if (director->getOpenGLView() == nullptr)
        director->setOpenGLView(nullptr);
    director->getEventDispatcher()->addCustomEventListener(gx::Director::EVENT_RESET, onDirectorReset);

    startRMINetwork();
    gx::network::HttpClient::getInstance();
    UserSystemManager::getInstance();
    TamPushNotificationCenter::getInstance();
    KelNetworkUtil* network = KelNetworkUtil::getInstance();
    network->startMonitoring();
    KelDeviceStatusListener::getInstance()->init();

    if (!checkAppVersion())
        return 0;
    return requireEntryModules();
}

void Vostel::registerScriptPackageLoader() {
    gx::LuaEngine::getInstance()->addLuaLoader(loadFromPackages);
}

int Vostel::requireEntryModules() {
    gx::LuaEngine* engine = gx::LuaEngine::getInstance();
    gx::ScriptEngineHolder::getInstance()->setScriptEngine(engine);

    const std::string folder = getLuaDirectory();
    const std::string prefix = "require '" + folder + (folder.empty() ? "" : ".");

    nxf::CAllocator::instance()->setOption(nxf::CAllocator::kOptionPlainMalloc, 1);
    ScriptPackageStore::getInstance()->loadPackages();
    nxf::CAllocator::instance()->setOption(nxf::CAllocator::kOptionPlainMalloc, 0);

    // "Agent" and "CodeRename" are optional: one the game does not have is passed over, so a
    // game of a "Main" alone starts without a "not found" error for each. Each is looked for
    // just before its turn (one may provide the next); those passed over are said in one line
    // before "Main" runs.
    int result = 0;
    std::string absent;
    for (const char* module : {"Agent", "CodeRename", "Main"}) {
        const bool main = std::string(module) == "Main";
        const std::string name = folder + (folder.empty() ? "" : ".") + module;
        if (!main && !hasModule(engine->getLuaStack()->getLuaState(), name)) {
            absent += (absent.empty() ? "" : ", ") + std::string(module);
            continue;
        }
        if (main && !absent.empty())
            gx::logToSystem("optional entry scripts not in this game, passed over: %s", absent.c_str());
        result = engine->executeString((prefix + module + "'").c_str());
    }
    return result;
}

void Vostel::purgeGame() {
    gx::logToSystem("******** purgeGame **********");
    gx::Director::getInstance()->runPurification([this] { run(); });

    TamHttpClient::stopAllDownloads();
    TamHttpServer::destroyInstance();
    TamEngineUtil::destroyInstance();
    gx::network::HttpClient::destroyInstance();
    ScriptPackageStore::destroyInstance();
    gx::ResourceManager::destroyInstance();
    MapAStar::destroyInstance();
    // The preloader's callbacks belong to the old script state; its caches stay.
    SkinPreloader::getInstance()->reset();
    // Running effect checks call handlers of the old script state; their answers stay.
    gx::fx::FxArchetypeCache::getInstance()->dropRunningCheckers();
    // The services that live on let go of the old script state's handlers.
    TamAudioManager::dropScriptHandlers();
    TamCameraManager::dropScriptHandlers();
    TamPushNotificationCenter::dropScriptHandlers();
    UserSystemManager::getInstance()->dropScriptHandlers();
    stopRMINetwork();
    KelNetworkUtil::getInstance()->stopMonitoring();
    KelNetworkUtil::getInstance()->removeNetworkStatusEventListener();
    KelDeviceStatusListener::getInstance()->clear();
    // Sounds of the old game must not play on into the new one.
    gx::experimental::AudioEngine::end();
}

void Vostel::endServices() {
    stopServiceThreads(nullptr);
    KelNetworkUtil::getInstance()->stopMonitoring();
    // The poll's timer lets go of the scheduler it was put on.
    stopRMINetwork();
}

void Vostel::addEnterForeBackGroundEventListener(const ForegroundListener& listener) {
    _foregroundListener = listener;
}

void Vostel::clearEnterForeBackGroundEventListener() {
    _foregroundListener = nullptr;
}

void Vostel::dispatchEnterForeBackGroundEvent(bool foreground) {
    // Through a copy: the script's listener may replace or clear itself.
    if (const ForegroundListener listener = _foregroundListener)
        listener(foreground);
}

bool Vostel::startRMINetwork() {
    if (!s_rmiStarted) {
        nxe::CRMIServer* server = nxe::CRMIServer::instance();
        server->init();
        server->start();
        s_rmiStarted = true;
    }
    if (s_pollTarget == nullptr) {
        s_pollTarget = new (std::nothrow) RMIPollTarget();
        RMIPollTarget::schedule(s_pollTarget);
    }
    return true;
}

void Vostel::stopRMINetwork() {
    if (s_pollTarget == nullptr)
        return;
    RMIPollTarget::unschedule(s_pollTarget);
    s_pollTarget->release();
    s_pollTarget = nullptr;
}

bool Vostel::isRMIStarted() {
    return s_rmiStarted;
}

void luaopen_preload_extensions(lua_State* L) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, luaopen_socket_core);
    lua_setfield(L, -2, "socket.core");
    lua_pushcfunction(L, luaopen_mime_core);
    lua_setfield(L, -2, "mime.core");
    lua_pop(L, 2);
    preloadLuaSocketScripts(L);
}

void registerScriptModules(lua_State* L) {
    gx::registerSimpleAudioEngine(L);
    // The network module starts with the preload entries.
    luaopen_preload_extensions(L);
    gx::registerNetworkModule(L);
    gx::registerUiManualBindings(L);
    gx::registerAudioEngineManualBindings(L);
    gx::LuaTMXBindings::registerExperimentalFunctions(L);
}

void registerKelScriptModules(lua_State* L) {
    registerScriptModules(L);
    registerLuaObjcBridge(L);
    // Each group of the game framework: its generated layer, then what is written by hand.
    gx::register_all_skin(L);
    registerKelSkinManualBindings(L);
    gx::register_all_util(L);
    registerKelUtilManualBindings(L);
    VostelBinding::registerModule(L);
    RmiBinding::registerModule(L);
    gx::register_all_usersystem(L);
    registerKelUserSystemManualBindings(L);
    gx::register_all_spx(L);
    registerKelSpxManualBindings(L);
    // The module is the global "cjson" and what require gives, without a system module.
    luaopen_cjson(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "cjson");
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaded");
    lua_pushvalue(L, -3);
    lua_setfield(L, -2, "cjson");
    lua_settop(L, 0);
    gx::ScriptProfiler::registerGlobals(L);
    lua_settop(L, 0);
}
