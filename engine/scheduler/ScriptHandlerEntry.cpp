/*
 * Ties a script handler id, and for scheduler entries a timer, to the life of a native object.
 * Destruction runs the derived part first, so the entry gives up its timer before the handler id
 * is removed from the script engine.
 */
#include "scheduler/ScriptHandlerEntry.h"

#include "base/ScriptEngineHolder.h"
#include "scheduler/Timer.h"

namespace gx {

namespace {
int s_newEntryId = 0;
}

ScriptHandlerEntry::ScriptHandlerEntry(int handler) : _handler(handler), _entryId(++s_newEntryId) {}

ScriptHandlerEntry::~ScriptHandlerEntry() {
    // An id of 0 stands for no handler, and nothing is released for it.
    if (_handler != 0) {
        ScriptEngineProtocol* engine = ScriptEngineHolder::getInstance()->getScriptEngine();
        if (engine != nullptr) {
            engine->removeScriptHandler(_handler);
        }
        _handler = 0;
    }
}

SchedulerScriptHandlerEntry::SchedulerScriptHandlerEntry(int handler) : ScriptHandlerEntry(handler) {}

SchedulerScriptHandlerEntry* SchedulerScriptHandlerEntry::create(int handler, float interval, bool paused) {
    auto* entry = new SchedulerScriptHandlerEntry(handler);
    entry->init(interval, paused);
    entry->autorelease();
    return entry;
}

bool SchedulerScriptHandlerEntry::init(float interval, bool paused) {
    // The entry owns this reference until its destructor, so init must run once only. The timer
    // just stores the handler id; the base class releases it.
    _timer = new TimerScriptHandler();
    _timer->initWithScriptHandler(_handler, interval);
    _paused = paused;
    return true;
}

SchedulerScriptHandlerEntry::~SchedulerScriptHandlerEntry() {
    if (_timer != nullptr) {
        _timer->release();
        _timer = nullptr;
    }
}

} // namespace gx
