#include "base/ScriptEngineHolder.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "base/Log.h"
#include "base/Ref.h"
#include "base/RefPtr.h"

namespace gx {

namespace {
// Made on first use, which may be an object released on a loader thread.
std::atomic<ScriptEngineHolder*> s_holder{nullptr};
thread_local bool t_installedHere = false;
std::atomic<bool> s_installedSomewhere{false};

// Never destroyed: objects released on loader threads during static destruction still ask.
std::mutex& scriptThreadQueueMutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}
ScriptEngineHolder::ScriptThreadQueue& scriptThreadQueue() {
    static auto* queue = new ScriptEngineHolder::ScriptThreadQueue();
    return *queue;
}
// Set while this thread hands an object over: a queue that drops the hand-off at once (it
// is closing) lets the object go on this thread again, which must not hand it once more.
thread_local bool t_handingOver = false;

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
    if (scriptEngine != nullptr) {
        t_installedHere = true;
        s_installedSomewhere.store(true, std::memory_order_release);
    }
}

bool ScriptEngineHolder::isScriptThread() {
    return t_installedHere;
}

bool ScriptEngineHolder::isOffScriptThread() {
    return !t_installedHere && s_installedSomewhere.load(std::memory_order_acquire);
}

void ScriptEngineHolder::setScriptThreadQueue(ScriptThreadQueue queue) {
    std::lock_guard<std::mutex> lock(scriptThreadQueueMutex());
    scriptThreadQueue().swap(queue);
    // The old queue goes after the lock: it may hold the last reference to a closed queue.
}

void ScriptEngineHolder::handLastRelease(Ref* object) {
    ScriptThreadQueue queue;
    if (!t_handingOver) {
        std::lock_guard<std::mutex> lock(scriptThreadQueueMutex());
        queue = scriptThreadQueue();
    }
    if (!queue) {
        log("ScriptEngineHolder: object %llu, which scripts may hold, was let go off the script thread "
            "with no way there; it is kept",
            static_cast<unsigned long long>(object->_ID));
        return;
    }
    t_handingOver = true;
    // The reference travels in the function: run or dropped unrun there, it is let go there.
    queue([last = RefPtr<Ref>::adopt(object)] {});
    t_handingOver = false;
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
