/*
 * Wraps an interval action and changes the pace at which it runs. The wrapper takes its duration
 * from the inner action, starts and stops it along with itself, and on each update passes it a
 * progress reshaped by a curve. A clone wraps a clone of the inner action, and a reverse wraps its
 * reverse under a matching curve. Everything rests on initWithAction having accepted an inner
 * action, since update and reverse use it without a check.
 */
#include "actions/ActionEase.h"

#include "actions/EasingCurves.h"
#include "base/Log.h"

namespace gx {

namespace {

// The inner action's reverse as an interval action; null when it is not one.
ActionInterval* reversedInner(const ActionInterval* inner) {
    // The cast also turns a null reverse into null. An inner action that cannot be reversed, such
    // as BezierTo, is then refused by initWithAction like any other null.
    return dynamic_cast<ActionInterval*>(inner->reverse());
}

ActionInterval* clonedInner(const ActionInterval* inner) {
    // Null is passed through, leaving the refusal to initWithAction.
    return inner ? inner->clone() : nullptr;
}

} // namespace

bool ActionEase::initWithAction(ActionInterval* action) {
    // The null test comes first, so the loop check gets a real action. An ease that held itself,
    // directly or through others, would recurse without end in update and stop.
    if (!action || holdWouldCloseLoop(this, action)) {
        log("ActionEase::initWithAction: %s",
            action ? "the action holds this one, a cycle" : "the action is null");
        return false;
    }
    // Asked last, because a yes raises the level bounds of the actions inside; an action refused
    // above leaves them untouched.
    if (!mayHoldInner(action, "ActionEase::initWithAction"))
        return false;
    // The duration is read once here, so a later setDuration on the inner action does not change
    // the ease's length.
    ActionInterval::initWithDuration(action->getDuration());
    _inner.reset(action);
    return true;
}

void ActionEase::listHolds(std::vector<const Ref*>& holds) const {
    ActionInterval::listHolds(holds);
    // mayHoldInner finds nested actions through this list. An inner action left out would not
    // count towards the depth cap, nor would anything inside it.
    if (_inner)
        holds.push_back(_inner.get());
}

void ActionEase::startWithTarget(Node* target) {
    // On this return neither action is started, and the ease's targets stay as they were.
    if (!target || !_inner) {
        log("ActionEase::startWithTarget error: target or _inner is nullptr!");
        return;
    }
    ActionInterval::startWithTarget(target);
    // Runs after the base start, which sets the _target passed on here. startInner also records
    // this ease as the inner action's outer one.
    startInner(_inner.get(), _target);
}

void ActionEase::stop() {
    // The inner action has a target of its own, which the base stop below does not reach. The test
    // lets an ease with no inner action be stopped as well.
    if (_inner)
        _inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // The plain ease passes the progress on unchanged; the subclasses override this to put a curve
    // in between.
    _inner->update(t);
}

EaseRateAction* EaseRateAction::create(ActionInterval* action, float rate) {
    return createAutoreleased<EaseRateAction>(action, rate);
}

bool EaseRateAction::initWithAction(ActionInterval* action, float rate) {
    // The base check goes first, so a refused action leaves the rate as it was. EaseElastic does
    // the same with its period.
    if (!ActionEase::initWithAction(action))
        return false;
    _rate = rate;
    return true;
}

bool EaseElastic::initWithAction(ActionInterval* action, float period) {
    if (!ActionEase::initWithAction(action))
        return false;
    _period = period;
    return true;
}

// EaseBezierAction

EaseBezierAction* EaseBezierAction::create(ActionInterval* action) {
    return createAutoreleased<EaseBezierAction>(action);
}

void EaseBezierAction::setBezierParamer(float p0, float p1, float p2, float p3) {
    _p0 = p0;
    _p1 = p1;
    _p2 = p2;
    _p3 = p3;
}

EaseBezierAction* EaseBezierAction::clone() const {
    EaseBezierAction* copy = create(clonedInner(_inner.get()));
    // create takes only the action, so the four curve values have to be copied over afterwards,
    // and only when there is a copy.
    if (copy)
        copy->setBezierParamer(_p0, _p1, _p2, _p3);
    return copy;
}

EaseBezierAction* EaseBezierAction::reverse() const {
    EaseBezierAction* reversed = create(reversedInner(_inner.get()));
    // The curve values go in backwards to match the reversed inner action: 0, 0.1, 0.7, 1 becomes
    // 1, 0.7, 0.1, 0. Reversing twice restores the order.
    if (reversed)
        reversed->setBezierParamer(_p3, _p2, _p1, _p0);
    return reversed;
}

void EaseBezierAction::update(float t) {
    // The four values are read on every update, so a call to setBezierParamer during a run takes
    // effect from the next one.
    _inner->update(EasingCurves::bezierEase(_p0, _p1, _p2, _p3, t));
}

// Eases without parameters: the curve and the class the reverse is made of.
#define GX_EASE_DEFINE(Name, Curve, Reverse)                                                                 \
    Name* Name::create(ActionInterval* action) {                                                             \
        return createAutoreleased<Name>(action);                                                             \
    }                                                                                                        \
    Name* Name::clone() const {                                                                              \
        return _inner ? create(_inner->clone()) : nullptr;                                                   \
    }                                                                                                        \
    ActionEase* Name::reverse() const {                                                                      \
        return Reverse::create(reversedInner(_inner.get()));                                                 \
    }                                                                                                        \
    void Name::update(float t) {                                                                             \
        _inner->update(EasingCurves::Curve(t));                                                              \
    }

// The exponential, sine, bounce and back eases swap In and Out on reverse, and their InOut forms
// keep their class. Played backwards, a curve f(t) becomes 1 - f(1 - t), so a slow start turns
// into a slow end. A new pair needs both lines to name each other, or reversing twice would not
// lead back to the first class.
GX_EASE_DEFINE(EaseExponentialIn, expoEaseIn, EaseExponentialOut)
GX_EASE_DEFINE(EaseExponentialOut, expoEaseOut, EaseExponentialIn)
GX_EASE_DEFINE(EaseExponentialInOut, expoEaseInOut, EaseExponentialInOut)
GX_EASE_DEFINE(EaseSineIn, sineEaseIn, EaseSineOut)
GX_EASE_DEFINE(EaseSineOut, sineEaseOut, EaseSineIn)
GX_EASE_DEFINE(EaseSineInOut, sineEaseInOut, EaseSineInOut)
GX_EASE_DEFINE(EaseBounceIn, bounceEaseIn, EaseBounceOut)
GX_EASE_DEFINE(EaseBounceOut, bounceEaseOut, EaseBounceIn)
GX_EASE_DEFINE(EaseBounceInOut, bounceEaseInOut, EaseBounceInOut)
GX_EASE_DEFINE(EaseBackIn, backEaseIn, EaseBackOut)
GX_EASE_DEFINE(EaseBackOut, backEaseOut, EaseBackIn)
GX_EASE_DEFINE(EaseBackInOut, backEaseInOut, EaseBackInOut)
// The polynomial and circle eases reverse into their own class, in and out alike.
GX_EASE_DEFINE(EaseQuadraticActionIn, quadEaseIn, EaseQuadraticActionIn)
GX_EASE_DEFINE(EaseQuadraticActionOut, quadEaseOut, EaseQuadraticActionOut)
GX_EASE_DEFINE(EaseQuadraticActionInOut, quadEaseInOut, EaseQuadraticActionInOut)
GX_EASE_DEFINE(EaseQuarticActionIn, quartEaseIn, EaseQuarticActionIn)
GX_EASE_DEFINE(EaseQuarticActionOut, quartEaseOut, EaseQuarticActionOut)
GX_EASE_DEFINE(EaseQuarticActionInOut, quartEaseInOut, EaseQuarticActionInOut)
GX_EASE_DEFINE(EaseQuinticActionIn, quintEaseIn, EaseQuinticActionIn)
GX_EASE_DEFINE(EaseQuinticActionOut, quintEaseOut, EaseQuinticActionOut)
GX_EASE_DEFINE(EaseQuinticActionInOut, quintEaseInOut, EaseQuinticActionInOut)
GX_EASE_DEFINE(EaseCircleActionIn, circEaseIn, EaseCircleActionIn)
GX_EASE_DEFINE(EaseCircleActionOut, circEaseOut, EaseCircleActionOut)
GX_EASE_DEFINE(EaseCircleActionInOut, circEaseInOut, EaseCircleActionInOut)
GX_EASE_DEFINE(EaseCubicActionIn, cubicEaseIn, EaseCubicActionIn)
GX_EASE_DEFINE(EaseCubicActionOut, cubicEaseOut, EaseCubicActionOut)
GX_EASE_DEFINE(EaseCubicActionInOut, cubicEaseInOut, EaseCubicActionInOut)

#undef GX_EASE_DEFINE

// Eases with a rate or a period: the curve takes it as its second argument.
#define GX_EASE_PARAM_DEFINE(Name, Curve, Field)                                                             \
    Name* Name::create(ActionInterval* action, float value) {                                                \
        return createAutoreleased<Name>(action, value);                                                      \
    }                                                                                                        \
    Name* Name::clone() const {                                                                              \
        return _inner ? create(_inner->clone(), Field) : nullptr;                                            \
    }                                                                                                        \
    void Name::update(float t) {                                                                             \
        _inner->update(EasingCurves::Curve(t, Field));                                                       \
    }

GX_EASE_PARAM_DEFINE(EaseIn, rateEaseIn, _rate)
GX_EASE_PARAM_DEFINE(EaseOut, rateEaseOut, _rate)
GX_EASE_PARAM_DEFINE(EaseInOut, rateEaseInOut, _rate)
GX_EASE_PARAM_DEFINE(EaseElasticIn, elasticEaseIn, _period)
GX_EASE_PARAM_DEFINE(EaseElasticOut, elasticEaseOut, _period)
GX_EASE_PARAM_DEFINE(EaseElasticInOut, elasticEaseInOut, _period)

#undef GX_EASE_PARAM_DEFINE

EaseElasticIn* EaseElasticIn::create(ActionInterval* action) {
    // A period of 0.3 applies when the caller gives none. The call goes on to the two-argument
    // create, so both forms are set up the same way; the other two elastic eases do likewise.
    return create(action, 0.3f);
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action) {
    return create(action, 0.3f);
}

EaseElasticInOut* EaseElasticInOut::create(ActionInterval* action) {
    return create(action, 0.3f);
}

EaseIn* EaseIn::reverse() const {
    // The class stays and the rate is inverted: a rate of 2 reverses to 0.5, and reversing that
    // gives 2 again. EaseOut and EaseInOut follow the same rule.
    return create(reversedInner(_inner.get()), 1.0f / _rate);
}

EaseOut* EaseOut::reverse() const {
    return create(reversedInner(_inner.get()), 1.0f / _rate);
}

EaseInOut* EaseInOut::reverse() const {
    return create(reversedInner(_inner.get()), 1.0f / _rate);
}

EaseElastic* EaseElasticIn::reverse() const {
    // In and Out swap here while the period is kept. It has to be passed explicitly, since the
    // one-argument create would put 0.3 in its place.
    return EaseElasticOut::create(reversedInner(_inner.get()), _period);
}

EaseElastic* EaseElasticOut::reverse() const {
    return EaseElasticIn::create(reversedInner(_inner.get()), _period);
}

EaseElastic* EaseElasticInOut::reverse() const {
    // The InOut form reverses into its own class, so only the inner action changes direction.
    return create(reversedInner(_inner.get()), _period);
}

} // namespace gx
