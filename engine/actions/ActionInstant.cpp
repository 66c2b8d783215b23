/*
 * Runs node changes and function calls that finish in a single step. A step hands update a
 * progress of 1, unless a script takes it, and each kind's update first calls the base one, which
 * sets the done flag, and then does its work on the target. Starting clears that flag, so the same
 * object can run again. Clones and reverses are new actions built from the stored settings, not
 * from the state the target had before the run.
 */
#include "actions/ActionInstant.h"

#include "2d/Node.h"
#include "2d/Sprite.h"
#include "base/Log.h"
#include "base/RefPtr.h"

namespace gx {

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float) {
    const float progress = 1.0f;
    if (!updateTakenByScript(progress))
        update(progress);
}

// A targeted action with no forced target starts its action on none: the kinds that
// change a node then do nothing.
void ActionInstant::update(float) {
    _done = true;
}

// Show, Hide, ToggleVisibility

Show* Show::create() {
    return createAutoreleased<Show>();
}

void Show::update(float t) {
    ActionInstant::update(t);
    if (_target)
        _target->setVisible(true);
}

Show* Show::clone() const {
    return create();
}

ActionInstant* Show::reverse() const {
    return Hide::create();
}

Hide* Hide::create() {
    return createAutoreleased<Hide>();
}

void Hide::update(float t) {
    ActionInstant::update(t);
    if (_target)
        _target->setVisible(false);
}

Hide* Hide::clone() const {
    return create();
}

ActionInstant* Hide::reverse() const {
    return Show::create();
}

ToggleVisibility* ToggleVisibility::create() {
    return createAutoreleased<ToggleVisibility>();
}

void ToggleVisibility::update(float t) {
    ActionInstant::update(t);
    if (_target)
        _target->setVisible(!_target->isVisible());
}

ToggleVisibility* ToggleVisibility::clone() const {
    return create();
}

// Two toggles cancel out, so the reverse is another toggle: a visible node is hidden, then shown
// again.
ToggleVisibility* ToggleVisibility::reverse() const {
    return create();
}

// RemoveSelf

RemoveSelf* RemoveSelf::create(bool cleanup) {
    return createAutoreleased<RemoveSelf>(cleanup);
}

bool RemoveSelf::init(bool cleanup) {
    _isNeedCleanUp = cleanup;
    return true;
}

// The done flag is set before the removal, since removing with cleanup stops the target's actions,
// which can include this one; nothing here reads the action afterwards.
void RemoveSelf::update(float t) {
    ActionInstant::update(t);
    if (_target)
        _target->removeFromParentAndCleanup(_isNeedCleanUp);
}

RemoveSelf* RemoveSelf::clone() const {
    return create(_isNeedCleanUp);
}

// No record of the old parent is kept, so the reverse removes the target again instead of putting
// it back.
RemoveSelf* RemoveSelf::reverse() const {
    return create(_isNeedCleanUp);
}

// FlipX, FlipY

FlipX* FlipX::create(bool x) {
    return createAutoreleased<FlipX>(x);
}

bool FlipX::initWithFlipX(bool x) {
    _flipX = x;
    return true;
}

void FlipX::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    if (target && !dynamic_cast<Sprite*>(target))
        log("FlipX::startWithTarget: the target is not a sprite; it is left alone");
}

// The cast gives null for no target as well as for a node that is no sprite, so both are passed
// over. The flip is set, not toggled: running FlipX with true twice leaves the sprite flipped.
void FlipX::update(float t) {
    ActionInstant::update(t);
    if (auto* sprite = dynamic_cast<Sprite*>(_target))
        sprite->setFlippedX(_flipX);
}

FlipX* FlipX::clone() const {
    return create(_flipX);
}

// Sets the opposite value, whatever the sprite had before: one already flipped ends up unflipped
// after FlipX with true and then its reverse.
FlipX* FlipX::reverse() const {
    return create(!_flipX);
}

FlipY* FlipY::create(bool y) {
    return createAutoreleased<FlipY>(y);
}

bool FlipY::initWithFlipY(bool y) {
    _flipY = y;
    return true;
}

void FlipY::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    if (target && !dynamic_cast<Sprite*>(target))
        log("FlipY::startWithTarget: the target is not a sprite; it is left alone");
}

void FlipY::update(float t) {
    ActionInstant::update(t);
    if (auto* sprite = dynamic_cast<Sprite*>(_target))
        sprite->setFlippedY(_flipY);
}

FlipY* FlipY::clone() const {
    return create(_flipY);
}

FlipY* FlipY::reverse() const {
    return create(!_flipY);
}

// Place

Place* Place::create(const Vec2& position) {
    return createAutoreleased<Place>(position);
}

bool Place::initWithPosition(const Vec2& position) {
    _position = position;
    return true;
}

void Place::update(float t) {
    ActionInstant::update(t);
    if (_target)
        _target->setPosition(_position);
}

Place* Place::clone() const {
    return create(_position);
}

// The position before the move is not recorded, so the reverse puts the target at the same place.
Place* Place::reverse() const {
    return create(_position);
}

// CallFunc, CallFuncN

CallFunc* CallFunc::create(const std::function<void()>& function) {
    return createAutoreleased<CallFunc>(function);
}

bool CallFunc::initWithFunction(const std::function<void()>& function) {
    _function = function;
    return true;
}

// Objects that hold each other in a ring keep their counts above zero, so the check comes before
// the hold. A refusal leaves the object held until now in place.
bool CallFunc::setTargetCallback(Ref* selectorTarget) {
    if (holdWouldCloseLoop(this, selectorTarget)) {
        log("CallFunc::setTargetCallback: the object holds this action, a cycle");
        return false;
    }
    _selectorTarget.reset(selectorTarget);
    return true;
}

void CallFunc::listHolds(std::vector<const Ref*>& holds) const {
    ActionInstant::listHolds(holds);
    if (_selectorTarget)
        holds.push_back(_selectorTarget.get());
}

// Held, and called through a copy: the function may replace this action in the action that
// holds it (a repeat's setInnerAction), freeing it and the function it runs.
void CallFunc::execute() {
    if (!_function)
        return;
    const RefPtr<CallFunc> hold(this);
    const std::function<void()> function = _function;
    function();
}

// execute is virtual, so this update also serves CallFuncN. The done flag is already set when the
// function runs.
void CallFunc::update(float t) {
    ActionInstant::update(t);
    execute();
}

CallFunc* CallFunc::clone() const {
    if (_selectorTarget) {
        CallFunc* copy = create(nullptr);
        copy->setTargetCallback(_selectorTarget.get());
        return copy;
    }
    return create(_function);
}

CallFunc* CallFunc::reverse() const {
    return clone();
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& function) {
    return createAutoreleased<CallFuncN>(function);
}

bool CallFuncN::initWithFunction(const std::function<void(Node*)>& function) {
    _functionN = function;
    return true;
}

void CallFuncN::execute() {
    if (!_functionN)
        return;
    const RefPtr<CallFuncN> hold(this);
    const std::function<void(Node*)> function = _functionN;
    // The function gets null when the action was started on no target, so it must be ready for
    // that.
    function(_target);
}

CallFuncN* CallFuncN::clone() const {
    if (_selectorTarget) {
        CallFuncN* copy = create(nullptr);
        copy->setTargetCallback(_selectorTarget.get());
        return copy;
    }
    return create(_functionN);
}

CallFuncN* CallFuncN::reverse() const {
    return clone();
}

} // namespace gx
