/*
 * Moves one keyed float of a target in a straight line between two values, handing each step to
 * the target's delegate interface. Init stores both ends and the start derives their difference,
 * which update then relies on.
 */
#include "actions/ActionTween.h"

#include <new>

#include "2d/Node.h"
#include "base/Log.h"

namespace gx {

ActionTween* ActionTween::create(float duration, const std::string& key, float from, float to) {
    auto* action = new (std::nothrow) ActionTween();
    if (action && action->initWithDuration(duration, key, from, to)) {
        action->autorelease();
        return action;
    }
    delete action;
    return nullptr;
}

bool ActionTween::initWithDuration(float duration, const std::string& key, float from, float to) {
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _key = key;
    _from = from;
    _to = to;
    return true;
}

ActionTween* ActionTween::clone() const {
    return create(_duration, _key, _from, _to);
}

ActionTween* ActionTween::reverse() const {
    return create(_duration, _key, _to, _from);
}

void ActionTween::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target && dynamic_cast<ActionTweenDelegate*>(target) == nullptr)
        log("ActionTween: the target does not take tween values; \"%s\" is not driven", _key.c_str());
    _delta = _to - _from;
}

void ActionTween::update(float dt) {
    // Works back from the end value, so dt = 1 gives _to exactly: from 2 to 10, dt 0.25 gives 10 -
    // 8 * 0.75 = 4.
    if (auto* delegate = dynamic_cast<ActionTweenDelegate*>(_target))
        delegate->applyTweenValue(_to - _delta * (1.0f - dt), _key);
}

} // namespace gx
