/*
 * Slides two scenes by the same distance at the same time, so that they move as one strip. The
 * onEnter of the first class drives all four directions through the virtual initScenes and action;
 * the other classes change only the start place, the move and the drawing order. The start offset
 * and the move must cancel out, since finish puts both scenes at the origin and a difference would
 * show as a jump.
 */
#include "transitions/TransitionSlideInL.h"

#include "actions/ActionEase.h"
#include "actions/ActionMove.h"
#include "actions/Sequence.h"
#include "base/ScriptEngineProtocol.h"
#include "director/Director.h"

namespace gx {

namespace {
// Half a point of overlap, so that no seam shows between the two scenes.
constexpr float kSlideAdjust = 0.5f;

Size slideInWindowSize() {
    return Director::getInstance()->getWinSize();
}
} // namespace

TransitionSlideInL* TransitionSlideInL::create(float t, Scene* scene) {
    return createTransition<TransitionSlideInL>(t, scene);
}

// Runs from initWithDuration, when the object is fully constructed, so a derived class's override
// is the one that counts.
void TransitionSlideInL::sceneOrder() {
    _isInSceneOnTop = false;
}

ActionInterval* TransitionSlideInL::easeActionWithAction(ActionInterval* action) {
    return EaseOut::create(action, 2.0f);
}

// With a width of 960 the in scene goes from -959.5 to 0 and the out scene from 0 to 959.5.
ActionInterval* TransitionSlideInL::action() {
    return MoveBy::create(_duration, Vec2(slideInWindowSize().width - kSlideAdjust, 0.0f));
}

void TransitionSlideInL::initScenes() {
    _inScene->setPosition(-(slideInWindowSize().width - kSlideAdjust), 0.0f);
}

void TransitionSlideInL::onEnter() {
    if (sendScriptEventBefore(kNodeOnEnter))
        return;
    TransitionScene::onEnter();
    initScenes();
    // Two separate moves, as a running action keeps its own target and progress and cannot serve
    // two scenes.
    ActionInterval* in = action();
    ActionInterval* out = action();
    _inScene->runAction(easeActionWithAction(in));
    _outScene->runAction(Sequence::create(easeActionWithAction(out), finishAction()));
}

TransitionSlideInR* TransitionSlideInR::create(float t, Scene* scene) {
    return createTransition<TransitionSlideInR>(t, scene);
}

void TransitionSlideInR::sceneOrder() {
    _isInSceneOnTop = true;
}

void TransitionSlideInR::initScenes() {
    _inScene->setPosition(slideInWindowSize().width - kSlideAdjust, 0.0f);
}

ActionInterval* TransitionSlideInR::action() {
    return MoveBy::create(_duration, Vec2(-(slideInWindowSize().width - kSlideAdjust), 0.0f));
}

TransitionSlideInT* TransitionSlideInT::create(float t, Scene* scene) {
    return createTransition<TransitionSlideInT>(t, scene);
}

void TransitionSlideInT::sceneOrder() {
    _isInSceneOnTop = false;
}

// With a height of 640 the in scene starts at 639.5 and action() takes it by -639.5 to 0.
void TransitionSlideInT::initScenes() {
    _inScene->setPosition(0.0f, slideInWindowSize().height - kSlideAdjust);
}

ActionInterval* TransitionSlideInT::action() {
    return MoveBy::create(_duration, Vec2(0.0f, -(slideInWindowSize().height - kSlideAdjust)));
}

TransitionSlideInB* TransitionSlideInB::create(float t, Scene* scene) {
    return createTransition<TransitionSlideInB>(t, scene);
}

void TransitionSlideInB::sceneOrder() {
    _isInSceneOnTop = true;
}

void TransitionSlideInB::initScenes() {
    _inScene->setPosition(0.0f, -(slideInWindowSize().height - kSlideAdjust));
}

ActionInterval* TransitionSlideInB::action() {
    return MoveBy::create(_duration, Vec2(0.0f, slideInWindowSize().height - kSlideAdjust));
}

} // namespace gx
