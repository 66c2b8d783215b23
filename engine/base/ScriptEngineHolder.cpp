#include "base/ScriptEngineHolder.h"

#include <atomic>

namespace gx {

namespace {
// Made on first use, which may be an object released on a loader thread.
std::atomic<ScriptEngineHolder*> s_holder{nullptr};
thread_local bool t_installedHere = false;

// The engine's answer to an event, or 0 when no engine is installed.
int sendToEngine(ScriptEngineProtocol* engine, ScriptEventType type, void* data) {
    if (engine == nullptr) {
        return 0;
    }
    ScriptEvent event(type, data);
    return engine->sendEvent(event);
}

int sendNodeEvent(ScriptEngineProtocol* engine, Ref* node, int eventCode) {
    BasicScriptData data(node, &eventCode);
    return sendToEngine(engine, kNodeEvent, &data);
}
} // namespace

ScriptEngineHolder* ScriptEngineHolder::getInstance() {
    ScriptEngineHolder* holder = s_holder.load(std::memory_order_acquire);
    if (holder == nullptr) {
        auto* made = new ScriptEngineHolder();
        if (s_holder.compare_exchange_strong(holder, made, std::memory_order_acq_rel))
            holder = made;
        else
            delete made;
    }
    return holder;
}

void ScriptEngineHolder::destroyInstance() {
    delete s_holder.exchange(nullptr);
}

ScriptEngineHolder::~ScriptEngineHolder() {
    removeScriptEngine();
}

void ScriptEngineHolder::setScriptEngine(ScriptEngineProtocol* scriptEngine) {
    if (_scriptEngine == scriptEngine) {
        return;
    }
    removeScriptEngine();
    _scriptEngine = scriptEngine;
    if (scriptEngine != nullptr)
        t_installedHere = true;
}

bool ScriptEngineHolder::isScriptThread() {
    return t_installedHere;
}

void ScriptEngineHolder::removeScriptEngine() {
    // Cleared before the delete: objects dying inside the engine's destructor must not
    // reach the half-destroyed engine.
    ScriptEngineProtocol* engine = _scriptEngine;
    _scriptEngine = nullptr;
    delete engine;
}

bool ScriptEngineHolder::sendActionEventToScript(Ref* target, int eventCode, void* param) {
    ActionObjectScriptData data(target, &eventCode, param);
    return sendToEngine(getInstance()->_scriptEngine, kScriptActionEvent, &data) != 0;
}

bool ScriptEngineHolder::sendNodeEventToScriptChecked(Ref* node, int eventCode) {
    ScriptEngineProtocol* engine = getInstance()->_scriptEngine;
    if (engine == nullptr) {
        return false;
    }
    if (engine->isCalledFromScript()) {
        engine->setCalledFromScript(false);
        return false;
    }
    return sendNodeEvent(engine, node, eventCode) != 0;
}

bool ScriptEngineHolder::sendNodeEventToScriptExtended(Ref* node, int eventCode) {
    ScriptEngineProtocol* engine = getInstance()->_scriptEngine;
    if (engine == nullptr || engine->isCalledFromScript()) {
        return false;
    }
    return sendNodeEvent(engine, node, eventCode) != 0;
}

void ScriptEngineHolder::sendNodeEventToScript(Ref* node, int eventCode) {
    sendNodeEvent(getInstance()->_scriptEngine, node, eventCode);
}

void ScriptEngineHolder::removeScriptValue(void* object, const char* type) {
    ScriptEngineHolder* holder = s_holder.load(std::memory_order_acquire);
    if (holder != nullptr && holder->_scriptEngine != nullptr && object != nullptr)
        holder->_scriptEngine->removeScriptValue(object, type);
}

} // namespace gx
