/*
 * Keeps script handler ids by engine object address, at most one per type, and gives an id back to
 * the script engine when it is replaced or removed. Registering first drops the object's old
 * handler of that type, then appends the new one. The key is a bare address, so an object's
 * handlers must be removed before it dies, or a later object at the same address would inherit
 * them.
 */
#include "scripting/ScriptHandlerMgr.h"

#include <algorithm>
#include <new>

#include "scripting/LuaEngine.h"

namespace gx {

// Built on first use and never deleted, so objects destroyed late in shutdown can still reach it.
ScriptHandlerMgr* ScriptHandlerMgr::getInstance() {
    static ScriptHandlerMgr* instance = new (std::nothrow) ScriptHandlerMgr();
    return instance;
}

void ScriptHandlerMgr::registerScriptHandler(void* object, int handler, HandlerType handlerType) {
    if (object == nullptr)
        return;
    // Must come before the list is copied below, or the copy would bring the released pair back.
    unregisterScriptHandler(object, handlerType);
    std::vector<HandlerPair> list;
    auto it = _mapObjectHandlers.find(object);
    if (it != _mapObjectHandlers.end())
        list = it->second;
    list.emplace_back(handlerType, handler);
    _mapObjectHandlers[object] = list;
}

void ScriptHandlerMgr::unregisterScriptHandler(void* object, HandlerType handlerType) {
    if (object == nullptr || _mapObjectHandlers.empty())
        return;
    auto it = _mapObjectHandlers.find(object);
    if (it == _mapObjectHandlers.end())
        return;
    auto& list = it->second;
    for (auto pair = list.begin(); pair != list.end(); ++pair) {
        if (pair->first == handlerType) {
            LuaEngine::getInstance()->removeScriptHandler(pair->second);
            list.erase(pair);
            return;
        }
    }
}

void ScriptHandlerMgr::removeObjectAllHandlers(void* object) {
    if (object == nullptr || _mapObjectHandlers.empty())
        return;
    auto it = _mapObjectHandlers.find(object);
    if (it == _mapObjectHandlers.end())
        return;
    // Release through a copy: a released handler may reach this registry again.
    std::vector<HandlerPair> list;
    list.swap(it->second);
    // The entry goes before the first release, so a nested lookup for this object gets 0, not an
    // id about to be released.
    _mapObjectHandlers.erase(it);
    for (const auto& pair : list)
        LuaEngine::getInstance()->removeScriptHandler(pair.second);
}

int ScriptHandlerMgr::getObjectHandler(void* object, HandlerType handlerType) {
    if (object == nullptr || _mapObjectHandlers.empty())
        return 0;
    auto it = _mapObjectHandlers.find(object);
    if (it == _mapObjectHandlers.end())
        return 0;
    for (const auto& pair : it->second) {
        if (pair.first == handlerType)
            return pair.second;
    }
    return 0;
}

ScriptHandlerMgr::HandlerType ScriptHandlerMgr::addCustomHandler(void* object, int handler) {
    std::vector<HandlerPair> list;
    auto it = _mapObjectHandlers.find(object);
    if (it != _mapObjectHandlers.end())
        list = it->second;
    // Counted from the highest custom type so far: counting on from a built-in type would
    // hand out a type that means something else (1 is the menu-click handler).
    int next = static_cast<int>(HandlerType::EVENT_CUSTOM_BEGAN);
    // An object holding 10000 and 10002 gets 10003; one with only built-in types gets 10000.
    // Numbering is per object, so two objects can hold the same custom type.
    for (const auto& pair : list)
        next = std::max(next, static_cast<int>(pair.first) + 1);
    const HandlerType type = static_cast<HandlerType>(next);
    list.emplace_back(type, handler);
    _mapObjectHandlers[object] = list;
    return type;
}

} // namespace gx
