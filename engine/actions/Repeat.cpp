#include "actions/Repeat.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "actions/ActionInstant.h"
#include "base/Log.h"
#include "base/SizeCaps.h"

namespace gx {

namespace {

// Null, and an action that holds the outer one (it would step itself without end and never be
// freed), are refused with a log line.
bool mayBeInner(const Action* outer, const Action* action, const char* operation) {
    if (!action || holdWouldCloseLoop(outer, action)) {
        log("%s: %s", operation, action ? "the action holds this one, a cycle" : "the action is null");
        return false;
    }
    return true;
}

// Executions run by the repeats of one outermost update. A repeat inside a repeat runs all of
// its executions once for each of the outer one's, so nested repeats multiply: each repeat's
// bound alone leaves a few levels of them running more than any frame can.
thread_local std::uint32_t t_nestedUpdates = 0;
thread_local std::uint32_t t_executions = 0;

class NestedUpdate {
public:
    NestedUpdate() {
        if (t_nestedUpdates++ == 0)
            t_executions = 0;
    }
    ~NestedUpdate() { --t_nestedUpdates; }
    NestedUpdate(const NestedUpdate&) = delete;
    NestedUpdate& operator=(const NestedUpdate&) = delete;
};

} // namespace

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    return createAutoreleased<Repeat>(action, times);
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int times) {
    if (!mayBeInner(this, action, "Repeat::initWithAction") ||
        !mayHoldInner(action, "Repeat::initWithAction"))
        return false;
    initWithDuration(action->getDuration() * static_cast<float>(times));
    _times = times;
    _innerAction.reset(action);
    _actionInstant = dynamic_cast<ActionInstant*>(action) != nullptr;
    _total = 0;
    return true;
}

bool Repeat::setInnerAction(FiniteTimeAction* action) {
    if (action == _innerAction.get())
        return true;
    if (!mayBeInner(this, action, "Repeat::setInnerAction") ||
        !mayHoldInner(action, "Repeat::setInnerAction"))
        return false;
    // A running repeat starts the new action on its target.
    _innerAction.reset(action);
    if (_target)
        startInner(action, _target);
    _actionInstant = dynamic_cast<ActionInstant*>(action) != nullptr;
    return true;
}

void Repeat::listHolds(std::vector<const Ref*>& holds) const {
    ActionInterval::listHolds(holds);
    if (_innerAction)
        holds.push_back(_innerAction.get());
}

Repeat* Repeat::clone() const {
    return create(_innerAction->clone(), _times);
}

Repeat* Repeat::reverse() const {
    return create(_innerAction->reverse(), _times);
}

float Repeat::executionShare() const {
    const float share = _innerAction->getDuration() / _duration;
    // 0 / 0: executions of no length all end at the start instead of never.
    return std::isnan(share) ? 0.0f : share;
}

void Repeat::startWithTarget(Node* target) {
    _total = 0;
    _nextDelta = executionShare();
    ActionInterval::startWithTarget(target);
    startInner(_innerAction.get(), target);
}

void Repeat::stop() {
    _innerAction->stop();
    ActionInterval::stop();
}

void Repeat::update(float t) {
    // The inner action may run a script that stops this repeat: then nothing more is done.
    RefPtr<Repeat> keep(this);
    if (!_target)
        return;
    const NestedUpdate nested;
    if (t < _nextDelta) {
        _innerAction->update(std::fmod(t * static_cast<float>(_times), 1.0f));
        return;
    }
    const float share = executionShare();
    for (std::uint32_t ran = 0; t >= _nextDelta && _total < _times; ++ran) {
        if (ran == SizeCaps::kStepsPerFrame || t_executions >= SizeCaps::kStepsPerFrame) {
            // A speed or a time scale of any size, a count of billions, or repeats nested in
            // repeats, run a bounded number of executions an update: those due past it are
            // dropped, as a timer's are.
            const double due = std::min<double>(_times, std::floor(static_cast<double>(t) / share));
            _total = std::max(_total, static_cast<unsigned int>(due));
            _nextDelta = share * static_cast<float>(_total + 1);
            break;
        }
        _innerAction->update(1.0f);
        ++_total;
        ++t_executions;
        _innerAction->stop();
        if (!_target)
            return;
        startInner(_innerAction.get(), _target);
        _nextDelta = share * static_cast<float>(_total + 1);
    }
    // Rounding may put the last end just past 1: the final update still counts it.
    if (std::fabs(t - 1.0f) < FLT_EPSILON && _total < _times) {
        _innerAction->update(1.0f);
        ++_total;
    }
    if (!_target)
        return;
    if (!_actionInstant) {
        if (_total == _times)
            _innerAction->stop();
        else
            _innerAction->update(t - (_nextDelta - share));
    }
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return createAutoreleased<RepeatForever>(action);
}

bool RepeatForever::initWithAction(ActionInterval* action) {
    if (!mayBeInner(this, action, "RepeatForever::initWithAction") ||
        !mayHoldInner(action, "RepeatForever::initWithAction"))
        return false;
    _innerAction.reset(action);
    return true;
}

bool RepeatForever::setInnerAction(ActionInterval* action) {
    if (action == _innerAction.get())
        return true;
    if (!mayBeInner(this, action, "RepeatForever::setInnerAction") ||
        !mayHoldInner(action, "RepeatForever::setInnerAction"))
        return false;
    _innerAction.reset(action);
    if (_target)
        startInner(action, _target);
    return true;
}

void RepeatForever::listHolds(std::vector<const Ref*>& holds) const {
    ActionInterval::listHolds(holds);
    if (_innerAction)
        holds.push_back(_innerAction.get());
}

RepeatForever* RepeatForever::clone() const {
    return create(_innerAction->clone());
}

RepeatForever* RepeatForever::reverse() const {
    return create(dynamic_cast<ActionInterval*>(_innerAction->reverse()));
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startInner(_innerAction.get(), target);
}

void RepeatForever::step(float dt) {
    // The inner action may run a script that stops this one: then nothing more is done.
    RefPtr<RepeatForever> keep(this);
    if (!_target)
        return;
    _innerAction->step(dt);
    if (!_target)
        return;
    const float length = _innerAction->getDuration();
    if (!_innerAction->isDone() || !(length > 0.0f))
        return;
    float overshoot = _innerAction->getElapsed() - length;
    if (overshoot > length)
        overshoot = std::fmod(overshoot, length);
    startInner(_innerAction.get(), _target);
    // The restart's first step drops its time, so the overshoot goes in a second one.
    _innerAction->step(0.0f);
    _innerAction->step(overshoot);
}

} // namespace gx
