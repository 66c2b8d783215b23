#pragma once

#include "base/Ref.h"

namespace gx {

class TimerScriptHandler;

// A script handler id held by native code. Destroying the entry releases the handler
// through the installed script engine.
class ScriptHandlerEntry : public Ref {
public:
    ~ScriptHandlerEntry() override;

    int getHandler() const { return _handler; }
    int getEntryId() const { return _entryId; }

protected:
    explicit ScriptHandlerEntry(int handler);

    int _handler;
    // From one process-wide counter (first 1), never reused, also across soft restarts.
    int _entryId;
};

// A script timer of the scheduler.
class SchedulerScriptHandlerEntry : public ScriptHandlerEntry {
public:
    // Autoreleased.
    static SchedulerScriptHandlerEntry* create(int handler, float interval, bool paused);
    ~SchedulerScriptHandlerEntry() override;

    TimerScriptHandler* getTimer() const { return _timer; }
    bool isPaused() const { return _paused; }
    void markedForDeletion() { _markedForDeletion = true; }
    bool isMarkedForDeletion() const { return _markedForDeletion; }

private:
    explicit SchedulerScriptHandlerEntry(int handler);
    bool init(float interval, bool paused);

    TimerScriptHandler* _timer = nullptr;
    bool _paused = false;
    bool _markedForDeletion = false;
};

} // namespace gx
