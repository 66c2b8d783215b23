/*
 * Places the in scene one window size outside the window and moves it to the origin with an ease,
 * while the out scene stays put. The four directions share the entry and the move and differ only
 * in initScenes.
 */
#include "transitions/TransitionMoveInL.h"

#include "actions/ActionEase.h"
#include "actions/ActionMove.h"
#include "actions/Sequence.h"
#include "base/ScriptEngineProtocol.h"
#include "director/Director.h"

namespace gx {

namespace {
Size moveInWindowSize() {
    return Director::getInstance()->getWinSize();
}
} // namespace

TransitionMoveInL* TransitionMoveInL::create(float t, Scene* scene) {
    return createTransition<TransitionMoveInL>(t, scene);
}

ActionInterval* TransitionMoveInL::action() {
    // An absolute target, so the same move serves every starting side.
    return MoveTo::create(_duration, Vec2(0.0f, 0.0f));
}

ActionInterval* TransitionMoveInL::easeActionWithAction(ActionInterval* action) {
    // Fast at first, then slowing: at rate 2, a quarter of the time covers half the way.
    return EaseOut::create(action, 2.0f);
}

void TransitionMoveInL::initScenes() {
    _inScene->setPosition(-moveInWindowSize().width, 0.0f);
}

void TransitionMoveInL::onEnter() {
    if (sendScriptEventBefore(kNodeOnEnter))
        return;
    TransitionScene::onEnter();
    // Has to come before the action runs, since the move begins from the scene's position at that
    // time.
    initScenes();
    _inScene->runAction(Sequence::create(easeActionWithAction(action()), finishAction()));
}

TransitionMoveInR* TransitionMoveInR::create(float t, Scene* scene) {
    return createTransition<TransitionMoveInR>(t, scene);
}

void TransitionMoveInR::initScenes() {
    _inScene->setPosition(moveInWindowSize().width, 0.0f);
}

TransitionMoveInT* TransitionMoveInT::create(float t, Scene* scene) {
    return createTransition<TransitionMoveInT>(t, scene);
}

// The y axis points up, so plus the height is above the window.
void TransitionMoveInT::initScenes() {
    _inScene->setPosition(0.0f, moveInWindowSize().height);
}

TransitionMoveInB* TransitionMoveInB::create(float t, Scene* scene) {
    return createTransition<TransitionMoveInB>(t, scene);
}

void TransitionMoveInB::initScenes() {
    _inScene->setPosition(0.0f, -moveInWindowSize().height);
}

} // namespace gx
