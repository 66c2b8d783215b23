/*
 * Runs two actions side by side by giving both the same progress. The factories fold longer lists
 * into nested pairs, takeTwoActions makes the two sides equally long, and startWithTarget, update
 * and stop then forward to both. That equal length is what the rest relies on: with it one t means
 * the same moment on either side.
 */
#include "actions/Spawn.h"

#include <vector>

#include "actions/Sequence.h"
#include "actions/ActionList.h"
#include "base/Log.h"

namespace gx {

Spawn* Spawn::create(FiniteTimeAction* one, FiniteTimeAction* two) {
    auto* spawn = new (std::nothrow) Spawn();
    // Held by nothing yet, it cannot close a loop: a long list folds without a walk per pair.
    if (spawn && spawn->takeTwoActions(one, two)) {
        spawn->autorelease();
        return spawn;
    }
    delete spawn;
    return nullptr;
}

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    std::vector<FiniteTimeAction*> items = takeUntilNull(actions);
    if (items.empty())
        return nullptr;
    if (items.size() == 1)
        return create(items[0], ExtraAction::create());
    return static_cast<Spawn*>(foldFromLeft<Spawn>(items, items.size()));
}

Spawn* Spawn::create(const Vector<FiniteTimeAction*>& actions) {
    auto* spawn = new (std::nothrow) Spawn();
    if (spawn && spawn->init(actions)) {
        spawn->autorelease();
        return spawn;
    }
    delete spawn;
    return nullptr;
}

bool Spawn::init(const Vector<FiniteTimeAction*>& actions) {
    const ssize_t count = actions.size();
    if (count == 0)
        return false;
    if (count == 1)
        return initWithTwoActions(actions.at(0), ExtraAction::create());
    std::vector<FiniteTimeAction*> items(actions.begin(), actions.end());
    // Everything but the last item is folded first, and this object becomes the outer pair.
    return initWithTwoActions(foldFromLeft<Spawn>(items, items.size() - 1), items.back());
}

bool Spawn::initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    if (holdWouldCloseLoop(this, one) || holdWouldCloseLoop(this, two)) {
        log("Spawn::initWithTwoActions: the action holds this one, a cycle");
        return false;
    }
    return takeTwoActions(one, two);
}

bool Spawn::takeTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    if (!one || !two) {
        log("Spawn::initWithTwoActions error: action is nullptr!");
        return false;
    }
    const float d1 = one->getDuration();
    const float d2 = two->getDuration();
    initWithDuration(d1 > d2 ? d1 : d2);
    // With 2 and 5 seconds the first becomes a sequence of itself and a 3-second delay, so both
    // last 5. Without it the shorter would be stretched over the longer time. Equal lengths are
    // left as they are.
    if (d1 > d2)
        two = Sequence::create(two, DelayTime::create(d1 - d2));
    else if (d1 < d2)
        one = Sequence::create(one, DelayTime::create(d2 - d1));
    // The padding sequence is refused past the cap of nesting, as this spawn is then.
    if (!one || !two || !mayHoldInner(one, "Spawn::initWithTwoActions") ||
        !mayHoldInner(two, "Spawn::initWithTwoActions"))
        return false;
    _one.reset(one);
    _two.reset(two);
    return true;
}

void Spawn::listHolds(std::vector<const Ref*>& holds) const {
    ActionInterval::listHolds(holds);
    if (_one)
        holds.push_back(_one.get());
    if (_two)
        holds.push_back(_two.get());
}

Spawn* Spawn::clone() const {
    if (!_one || !_two)
        return nullptr;
    return create(_one->clone(), _two->clone());
}

Spawn* Spawn::reverse() const {
    if (!_one || !_two)
        return nullptr;
    // The padded side is a Sequence, whose reverse swaps its halves: the 2-second action of a
    // 5-second spawn first waits 3 seconds and then runs back, so it mirrors the forward run.
    return create(_one->reverse(), _two->reverse());
}

void Spawn::startWithTarget(Node* target) {
    if (!target) {
        log("Spawn::startWithTarget error: target is nullptr!");
        return;
    }
    if (!_one || !_two) {
        log("Spawn::startWithTarget error: _one or _two is nullptr!");
        return;
    }
    ActionInterval::startWithTarget(target);
    startInner(_one.get(), target);
    startInner(_two.get(), target);
}

void Spawn::stop() {
    if (_one)
        _one->stop();
    if (_two)
        _two->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    // The first may run a script that stops this spawn: the second is then left alone.
    RefPtr<Spawn> keep(this);
    // At t = 0.4 of a 5-second spawn, 2 seconds have gone: a padded 2-second action has reached
    // its end, and its sequence goes on to the delay.
    if (_one && _target)
        _one->update(t);
    if (_two && _target)
        _two->update(t);
}

} // namespace gx
