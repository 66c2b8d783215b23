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
// count of n gives n + 1 triggers; Scheduler::REPEAT_FOREVER never ends. One update runs
// at most SizeCaps::kStepsPerFrame steps; those due past it are dropped.
class Timer : public Ref {
public:
    virtual ~Timer() = default;
    // A copy would call its source's callback.
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    virtual void trigger(float dt) = 0;
    // Called once the timer is exhausted; removes it from its scheduler.
    virtual void cancel() = 0;

    void setupTimerWithInterval(float seconds, unsigned int repeat, float delay);
    // The scheduler runs every live timer each frame: the common case of an endless timer
    // due every frame is handled here, inline, and the rest out of line.
    void update(float dt) {
        if (!_everyFrame) {
            updateGeneral(dt);
            return;
        }
        _elapsed += dt;
        const float step = _elapsed;
        if (!(_elapsed >= step))
            return;
        const unsigned int setupCount = _setupCount;
        ++_timesExecuted;
        if (_directCallback)
            (*_directCallback)(step);
        else
            trigger(step);
        if (_setupCount != setupCount)
            return;
        _elapsed -= step;
        if (!(_elapsed <= 0.0f))
            runSteps(step);
    }
    bool isExhausted() const;
    bool isAborted() const { return _aborted; }
    // Marks a timer that is removed while it is being updated.
    void setAborted() {
        _aborted = true;
        refreshEveryFrame();
    }

    float getInterval() const { return _interval; }
    void setInterval(float interval) {
        _interval = interval;
        refreshEveryFrame();
    }

protected:
    Timer() = default;

    void refreshEveryFrame() {
        _everyFrame = _elapsed != -1.0f && _runForever && !_useDelay && !(_interval > 0.0f) && !_aborted;
    }

    // What the inline case reads comes first, next to the object's header.
    float _elapsed = -1.0f; // -1: armed, not started yet

private:
    // Counts set-ups, so that update notices a re-arm made by the timer's own callback.
    unsigned int _setupCount = 0;

protected:
    unsigned int _timesExecuted = 0;
    // Started, endless, without delay, due every frame and not aborted: update's inline case.
    bool _everyFrame = false;
    bool _aborted = false;
    bool _runForever = false;
    bool _useDelay = false;
    // A callback object the inline case calls without the virtual trigger; null when the
    // timer has none.
    const gxSchedulerFunc* _directCallback = nullptr;
    Scheduler* _scheduler = nullptr; // not retained
    unsigned int _repeat = 0;
    float _delay = 0.0f;
    float _interval = 0.0f; // 0: every frame

private:
    void updateGeneral(float dt);
    // Triggers while whole steps remain, from the check of the next step on.
    void runSteps(float step);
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
    gxSchedulerFunc _callback;
    void* _target = nullptr;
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
