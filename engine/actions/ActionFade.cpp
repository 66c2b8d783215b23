/*
 * Timed actions that blink, fade and tint a node. Starting one records the node's present
 * visibility, opacity or colour, and each update works out a fresh value from that record and the
 * progress, so updates do not build on one another. FadeIn and FadeOut are linked through reverse:
 * the new fade holds the one it came from and, when started, asks it for the opacity it began at.
 * The first fade must therefore have started before its reverse does.
 */
#include "actions/ActionFade.h"

#include <cmath>

#include "2d/Node.h"
#include "base/RefPtr.h"
#include "base/Log.h"

namespace gx {

namespace {

// Truncated toward zero, then its low 8 bits: eased progress outside [0, 1] wraps.
std::uint8_t colourByte(float value) {
    // The cast goes through int because converting an out-of-range float straight to a byte is
    // undefined. Fading 0 to 255 at progress 1.1 gives 280.5, cut to 280, stored as 24; -10
    // becomes 246.
    return static_cast<std::uint8_t>(static_cast<int>(value) & 0xFF);
}

} // namespace

// Blink

Blink* Blink::create(float duration, int blinks) {
    return createAutoreleased<Blink>(duration, blinks);
}

bool Blink::initWithDuration(float duration, int blinks) {
    // Checked before anything is stored, so a refused count leaves the action's fields as they
    // were.
    if (blinks < 0) {
        log("Blink::initWithDuration error:blinks should be >= 0");
        return false;
    }
    ActionInterval::initWithDuration(duration);
    _times = blinks;
    return true;
}

Blink* Blink::clone() const {
    return create(_duration, _times);
}

// Blinking has no direction, so the reverse is the same as a clone.
Blink* Blink::reverse() const {
    return create(_duration, _times);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _originalState = target->isVisible();
}

void Blink::stop() {
    // Restored here so that a blink stopped halfway through a hidden phase does not leave the node
    // hidden.
    if (_target)
        _target->setVisible(_originalState);
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (!_target || isDone())
        return;
    // Each blink is hidden for its first half and visible for its second. With 2 blinks a slice is
    // 0.5: progress 0.2 is hidden, 0.3 is visible, and 0.6 leaves a remainder of 0.1, hidden
    // again.
    const float slice = 1.0f / static_cast<float>(_times);
    _target->setVisible(std::fmod(t, slice) > slice / 2.0f);
}

// FadeTo, FadeIn, FadeOut

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
    return createAutoreleased<FadeTo>(duration, opacity);
}

bool FadeTo::initWithDuration(float duration, std::uint8_t opacity) {
    ActionInterval::initWithDuration(duration);
    _toOpacity = opacity;
    return true;
}

FadeTo* FadeTo::clone() const {
    return create(_duration, _toOpacity);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // This is also the value a paired fade reads later through getFromOpacity.
    _fromOpacity = target->getOpacity();
}

void FadeTo::update(float t) {
    if (_target)
        _target->setOpacity(colourByte((static_cast<float>(_toOpacity) - _fromOpacity) * t + _fromOpacity));
}

FadeIn* FadeIn::create(float duration) {
    return createAutoreleased<FadeIn>(duration);
}

// The clone has no paired fade, so it goes to 255 even when this one returns to a pair's opacity.
FadeIn* FadeIn::clone() const {
    return create(_duration);
}

FadeTo* FadeIn::reverse() const {
    FadeOut* action = FadeOut::create(_duration);
    // The const_cast is needed because the new fade shares ownership of this one and so takes it
    // as non-const.
    action->setReverseAction(const_cast<FadeIn*>(this));
    return action;
}

namespace {

// The pair's other fade, unless it holds this one.
bool mayBeReverse(const FadeTo* fade, const FadeTo* reverse, const char* operation) {
    if (holdWouldCloseLoop(fade, reverse)) {
        log("%s: the fade holds this one, a cycle", operation);
        return false;
    }
    return true;
}

} // namespace

// Both checks come before the reset, so a refusal keeps the pair held until now.
bool FadeIn::setReverseAction(FadeTo* action) {
    if (!mayBeReverse(this, action, "FadeIn::setReverseAction") ||
        !mayHoldInner(action, "FadeIn::setReverseAction"))
        return false;
    _reverseAction.reset(action);
    return true;
}

void FadeIn::listHolds(std::vector<const Ref*>& holds) const {
    FadeTo::listHolds(holds);
    if (_reverseAction)
        holds.push_back(_reverseAction.get());
}

void FadeIn::startWithTarget(Node* target) {
    // Chosen at start, not at creation, because the pair knows its opacity only once it has
    // started. If a fade-out began at 180, its reverse ends at 180 and not at 255.
    _toOpacity = _reverseAction ? _reverseAction->getFromOpacity() : 255;
    FadeTo::startWithTarget(target);
}

FadeOut* FadeOut::create(float duration) {
    return createAutoreleased<FadeOut>(duration);
}

FadeOut* FadeOut::clone() const {
    return create(_duration);
}

FadeTo* FadeOut::reverse() const {
    FadeIn* action = FadeIn::create(_duration);
    action->setReverseAction(const_cast<FadeOut*>(this));
    return action;
}

bool FadeOut::setReverseAction(FadeTo* action) {
    if (!mayBeReverse(this, action, "FadeOut::setReverseAction") ||
        !mayHoldInner(action, "FadeOut::setReverseAction"))
        return false;
    _reverseAction.reset(action);
    return true;
}

void FadeOut::listHolds(std::vector<const Ref*>& holds) const {
    FadeTo::listHolds(holds);
    if (_reverseAction)
        holds.push_back(_reverseAction.get());
}

void FadeOut::startWithTarget(Node* target) {
    // Replaces the opacity given at initialisation: the paired fade's start when there is one,
    // otherwise 0.
    _toOpacity = _reverseAction ? _reverseAction->getFromOpacity() : 0;
    FadeTo::startWithTarget(target);
}

// TintTo, TintBy

TintTo* TintTo::create(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return createAutoreleased<TintTo>(duration, red, green, blue);
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    return create(duration, color.r, color.g, color.b);
}

bool TintTo::initWithDuration(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    ActionInterval::initWithDuration(duration);
    _to = Color3B(red, green, blue);
    return true;
}

TintTo* TintTo::clone() const {
    return create(_duration, _to);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getColor();
}

void TintTo::update(float t) {
    if (!_target)
        return;
    // Each channel moves on its own line: green from 200 to 50 at progress 0.5 gives -150 * 0.5 +
    // 200 = 125.
    auto part = [t](std::uint8_t to, std::uint8_t from) {
        return colourByte((static_cast<float>(to) - from) * t + from);
    };
    _target->setColor(Color3B(part(_to.r, _from.r), part(_to.g, _from.g), part(_to.b, _from.b)));
}

TintBy* TintBy::create(float duration, std::int16_t deltaRed, std::int16_t deltaGreen,
                       std::int16_t deltaBlue) {
    return createAutoreleased<TintBy>(duration, deltaRed, deltaGreen, deltaBlue);
}

bool TintBy::initWithDuration(float duration, std::int16_t deltaRed, std::int16_t deltaGreen,
                              std::int16_t deltaBlue) {
    ActionInterval::initWithDuration(duration);
    _deltaR = deltaRed;
    _deltaG = deltaGreen;
    _deltaB = deltaBlue;
    return true;
}

TintBy* TintBy::clone() const {
    return create(_duration, _deltaR, _deltaG, _deltaB);
}

TintBy* TintBy::reverse() const {
    // Negating an int16_t yields an int, hence the casts back.
    return create(_duration, static_cast<std::int16_t>(-_deltaR), static_cast<std::int16_t>(-_deltaG),
                  static_cast<std::int16_t>(-_deltaB));
}

// The start colour is read on each start, so the deltas apply to whatever the node shows then. Red
// 200 with delta 30 ends at 230, and the reverse run from there ends at 200.
void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    const Color3B& color = target->getColor();
    _fromR = color.r;
    _fromG = color.g;
    _fromB = color.b;
}

void TintBy::update(float t) {
    if (!_target)
        return;
    auto part = [t](std::int16_t delta, std::int16_t from) { return colourByte(delta * t + from); };
    _target->setColor(Color3B(part(_deltaR, _fromR), part(_deltaG, _fromG), part(_deltaB, _fromB)));
}

} // namespace gx
