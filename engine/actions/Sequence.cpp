/*
 * Runs two actions in turn within one progress from 0 to 1. The factories fold a longer list into
 * nested pairs, and takeTwoActions adds up the two durations. startWithTarget turns these into the
 * split and forgets the last run; update then picks the side of the split, starts, finishes or
 * rewinds the inner actions as it is crossed, and rescales the progress. _last ties update and
 * stop together, as it tells which inner action is under way.
 */
#include "actions/Sequence.h"

#include <cfloat>
#include <vector>

#include "actions/ActionInstant.h"
#include "actions/ActionList.h"
#include "base/Log.h"

namespace gx {

Sequence* Sequence::create(FiniteTimeAction* one, FiniteTimeAction* two) {
    auto* sequence = new (std::nothrow) Sequence();
    // Held by nothing yet, it cannot close a loop: a long list folds without a walk per pair.
    if (sequence && sequence->takeTwoActions(one, two)) {
        sequence->autorelease();
        return sequence;
    }
    delete sequence;
    return nullptr;
}

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    std::vector<FiniteTimeAction*> items = takeUntilNull(actions);
    if (items.empty())
        return nullptr;
    if (items.size() == 1)
        return create(items[0], ExtraAction::create());
    return static_cast<Sequence*>(foldFromLeft<Sequence>(items, items.size()));
}

Sequence* Sequence::create(const Vector<FiniteTimeAction*>& actions) {
    auto* sequence = new (std::nothrow) Sequence();
    if (sequence && sequence->init(actions)) {
        sequence->autorelease();
        return sequence;
    }
    delete sequence;
    return nullptr;
}

bool Sequence::init(const Vector<FiniteTimeAction*>& actions) {
    const ssize_t count = actions.size();
    if (count == 0)
        return false;
    if (count == 1)
        return initWithTwoActions(actions.at(0), ExtraAction::create());
    std::vector<FiniteTimeAction*> items(actions.begin(), actions.end());
    // The fold leaves out the last item, so that this object itself becomes the outermost pair: a,
    // b, c ends as a pair of (a, b) and c.
    FiniteTimeAction* prev = foldFromLeft<Sequence>(items, items.size() - 1);
    return initWithTwoActions(prev, items.back());
}

bool Sequence::initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    if (holdWouldCloseLoop(this, one) || holdWouldCloseLoop(this, two)) {
        log("Sequence::initWithTwoActions: the action holds this one, a cycle");
        return false;
    }
    return takeTwoActions(one, two);
}

bool Sequence::takeTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    if (!one || !two) {
        log("Sequence::initWithTwoActions error: action is nullptr!!");
        return false;
    }
    if (!mayHoldInner(one, "Sequence::initWithTwoActions") ||
        !mayHoldInner(two, "Sequence::initWithTwoActions"))
        return false;
    initWithDuration(one->getDuration() + two->getDuration());
    _actions[0].reset(one);
    _actions[1].reset(two);
    return true;
}

void Sequence::listHolds(std::vector<const Ref*>& holds) const {
    ActionInterval::listHolds(holds);
    for (const RefPtr<FiniteTimeAction>& action : _actions)
        if (action)
            holds.push_back(action.get());
}

Sequence* Sequence::clone() const {
    if (!_actions[0] || !_actions[1])
        return nullptr;
    return create({_actions[0]->clone(), _actions[1]->clone()});
}

Sequence* Sequence::reverse() const {
    if (!_actions[0] || !_actions[1])
        return nullptr;
    // Both the order and the inner actions are turned round. If either has no reverse,
    // takeTwoActions refuses the null and the result is null.
    return create(_actions[1]->reverse(), _actions[0]->reverse());
}

void Sequence::startWithTarget(Node* target) {
    if (!target) {
        log("Sequence::startWithTarget error: target is nullptr!");
        return;
    }
    if (!_actions[0] || !_actions[1]) {
        log("Sequence::startWithTarget error: _actions[0] or _actions[1] is nullptr!");
        return;
    }
    // Actions of 1 and 3 seconds give a split of 0.25. A first action of no length gives 0, so any
    // progress from 0 up falls to the second.
    if (_duration > FLT_EPSILON) {
        const float first = _actions[0]->getDuration();
        _split = first > FLT_EPSILON ? first / _duration : 0.0f;
    }
    ActionInterval::startWithTarget(target);
    _last = -1;
}

void Sequence::stop() {
    // Only the action updated last can be under way: update stops the first before the second
    // starts, and the second before going back.
    if (_last != -1 && _actions[_last])
        _actions[_last]->stop();
    ActionInterval::stop();
}

bool Sequence::isDone() const {
    if (dynamic_cast<ActionInstant*>(_actions[1].get()))
        return _done && _actions[1]->isDone();
    return _done;
}

void Sequence::update(float t) {
    // Each inner action may run a script that stops this sequence (its target is then
    // null) or drops it: held, and nothing more is done once it is stopped.
    RefPtr<Sequence> keep(this);
    if (!_target || !_actions[0] || !_actions[1])
        return;
    int found = 0;
    float localProgress = 0.0f;
    // With a split of 0.25, t = 0.1 puts the first action at 0.4 and t = 0.625 puts the second at
    // 0.5. A split of 1 leaves the second no room, and the test avoids a division by zero.
    if (t < _split) {
        localProgress = _split != 0.0f ? t / _split : 1.0f;
    } else {
        found = 1;
        localProgress = _split == 1.0f ? 1.0f : (t - _split) / (1.0f - _split);
    }

    if (found == 1) {
        // The first action is always finished before the second starts, also when one
        // frame jumps past the split.
        if (_last == -1) {
            startInner(_actions[0].get(), _target);
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        } else if (_last == 0) {
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        }
    } else if (_last == 1) {
        // Going back: the second action is rewound and stopped.
        _actions[1]->update(0.0f);
        // _last is still 1 here, so the first action is started afresh further down.
        _actions[1]->stop();
    }
    if (!_target)
        return;

    if (found == _last && _actions[found]->isDone())
        return;
    if (found != _last)
        startInner(_actions[found].get(), _target);
    // Set before the update, so that a script stopping the sequence from inside it reaches this
    // action through stop.
    _last = found;
    _actions[found]->update(localProgress);
}

} // namespace gx
