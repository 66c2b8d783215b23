#pragma once

#include <functional>
#include <string>

#include "base/Ref.h"

namespace gx {

class Scheduler;

// A member function of a Ref subclass that takes the elapsed seconds.
typedef void (Ref::*SEL_SCHEDULE)(float);
#define GX_SCHEDULE_SELECTOR(_SELECTOR) static_cast<gx::SEL_SCHEDULE>(&_SELECTOR)

// Callback of keyed timers and per-frame updates: takes the elapsed seconds.
typedef std::function<void(float)> gxSchedulerFunc;

// One scheduled trigger source: interval, repeat count and initial delay. A repeat
// count of n gives n + 1 triggers; Scheduler::REPEAT_FOREVER never ends.
class Timer : public Ref {
public:
    virtual ~Timer() = default;

    virtual void trigger(float dt) = 0;
    // Called once the timer is exhausted; removes it from its scheduler.
    virtual void cancel() = 0;

    void setupTimerWithInterval(float seconds, unsigned int repeat, float delay);
    void update(float dt);
    bool isExhausted() const;
    bool isAborted() const { return _aborted; }
    // Marks a timer that is removed while it is being updated.
    void setAborted() { _aborted = true; }

    float getInterval() const { return _interval; }
    void setInterval(float interval) { _interval = interval; }

protected:
    Timer() = default;

    Scheduler* _scheduler = nullptr; // not retained
    float _elapsed = -1.0f;          // -1: armed, not started yet
    bool _runForever = false;
    bool _useDelay = false;
    unsigned int _timesExecuted = 0;
    unsigned int _repeat = 0;
    float _delay = 0.0f;
    float _interval = 0.0f; // 0: every frame
    bool _aborted = false;

private:
    // Counts set-ups, so that update notices a re-arm made by the timer's own callback.
    unsigned int _setupCount = 0;
};

// Calls a member-function selector on a Ref target.
class TimerTargetSelector : public Timer {
public:
    TimerTargetSelector() = default;

    bool initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target, float seconds,
                          unsigned int repeat, float delay);

    SEL_SCHEDULE getSelector() const { return _selector; }

    void trigger(float dt) override;
    void cancel() override;

protected:
    Ref* _target = nullptr; // not retained
    SEL_SCHEDULE _selector = nullptr;
};

// Calls a function object; identified on its target by a key.
class TimerTargetCallback : public Timer {
public:
    TimerTargetCallback() = default;

    bool initWithCallback(Scheduler* scheduler, const gxSchedulerFunc& callback, void* target,
                          const std::string& key, float seconds, unsigned int repeat, float delay);

    const gxSchedulerFunc& getCallback() const { return _callback; }
    const std::string& getKey() const { return _key; }

    void trigger(float dt) override;
    void cancel() override;

protected:
    void* _target = nullptr;
    gxSchedulerFunc _callback;
    std::string _key;
};

// Sends a schedule event for a script handler to the installed script engine. Set up
// with its interval only (repeat 0, no delay): once per frame at most, and it never
// removes itself.
class TimerScriptHandler : public Timer {
public:
    TimerScriptHandler() = default;

    bool initWithScriptHandler(int handler, float seconds);
    int getScriptHandler() const { return _scriptHandler; }

    void trigger(float dt) override;
    void cancel() override {}

private:
    int _scriptHandler = 0;
};

} // namespace gx
