#include "scheduler/Timer.h"

#include "base/ScriptEngineHolder.h"
#include "base/SizeCaps.h"
#include "scheduler/Scheduler.h"

#include <cmath>
#include <cstdint>

namespace gx {

void Timer::setupTimerWithInterval(float seconds, unsigned int repeat, float delay) {
    _elapsed = -1.0f;
    _interval = seconds;
    _delay = delay;
    _useDelay = delay > 0.0f;
    _timesExecuted = 0;
    _repeat = repeat;
    _runForever = repeat == Scheduler::REPEAT_FOREVER;
    ++_setupCount;
    refreshEveryFrame();
}

bool Timer::isExhausted() const {
    return !_runForever && _timesExecuted > _repeat;
}

void Timer::updateGeneral(float dt) {
    if (_elapsed == -1.0f) {
        // The first update after arming only starts the timer; its frame time is not counted.
        _elapsed = 0.0f;
        _timesExecuted = 0;
        refreshEveryFrame();
        return;
    }
    _elapsed += dt;

    if (_useDelay) {
        if (_elapsed < _delay)
            return;
        const unsigned int setupCount = _setupCount;
        ++_timesExecuted;
        trigger(_delay);
        // Re-armed by its own callback: it starts again from the next update.
        if (_setupCount != setupCount)
            return;
        _elapsed -= _delay;
        _useDelay = false;
        refreshEveryFrame();
        if (isExhausted()) {
            // An aborted timer has already left its scheduler; cancelling again could
            // remove a newer timer scheduled under the same key.
            if (!_aborted)
                cancel();
            return;
        }
    }

    // A zero interval triggers once per frame with the whole elapsed time.
    runSteps(_interval > 0.0f ? _interval : _elapsed);
}

void Timer::runSteps(float step) {
    for (std::uint32_t steps = 0; _elapsed >= step && !_aborted; ++steps) {
        if (steps == SizeCaps::kStepsPerFrame) {
            // Whatever the interval or the time scale, a frame runs a bounded number of steps:
            // those due past it are dropped, as frames a busy device cannot show are, and the
            // part of a step already elapsed is kept.
            _elapsed = std::isfinite(_elapsed) && step > 0.0f ? std::fmod(_elapsed, step) : 0.0f;
            return;
        }
        const unsigned int setupCount = _setupCount;
        ++_timesExecuted;
        trigger(step);
        if (_setupCount != setupCount)
            return;
        _elapsed -= step;
        if (isExhausted()) {
            if (!_aborted)
                cancel();
            return;
        }
        if (_elapsed <= 0.0f)
            break;
    }
}

bool TimerTargetSelector::initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target,
                                           float seconds, unsigned int repeat, float delay) {
    _scheduler = scheduler;
    _target = target;
    _selector = selector;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetSelector::trigger(float dt) {
    if (_target && _selector)
        (_target->*_selector)(dt);
}

void TimerTargetSelector::cancel() {
    _scheduler->unschedule(_selector, _target);
}

bool TimerTargetCallback::initWithCallback(Scheduler* scheduler, const gxSchedulerFunc& callback,
                                           void* target, const std::string& key, float seconds,
                                           unsigned int repeat, float delay) {
    _scheduler = scheduler;
    _target = target;
    _callback = callback;
    _key = key;
    _directCallback = _callback ? &_callback : nullptr;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetCallback::trigger(float dt) {
    if (_callback)
        _callback(dt);
}

void TimerTargetCallback::cancel() {
    _scheduler->unschedule(_key, _target);
}

bool TimerScriptHandler::initWithScriptHandler(int handler, float seconds) {
    _scriptHandler = handler;
    setupTimerWithInterval(seconds, 0, 0.0f);
    return true;
}

void TimerScriptHandler::trigger(float dt) {
    if (_scriptHandler == 0)
        return;
    ScriptEngineProtocol* engine = ScriptEngineHolder::getInstance()->getScriptEngine();
    // Without an installed engine there is nobody to tell.
    if (!engine)
        return;
    SchedulerScriptData data(_scriptHandler, dt, nullptr);
    ScriptEvent event(kScheduleEvent, &data);
    engine->sendEvent(event);
}

} // namespace gx
