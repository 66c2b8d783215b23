/*
 * Plays four equal steps, two for each scene, on actions given to the scenes themselves. With a
 * duration of 4, the out scene shrinks until 1 and jumps off to the left until 2; the in scene
 * then jumps in until 3, grows until 4 and finishes the transition.
 */
#include "transitions/TransitionJumpZoom.h"

#include "actions/ActionJump.h"
#include "actions/ActionScale.h"
#include "actions/Sequence.h"
#include "base/ScriptEngineProtocol.h"
#include "director/Director.h"

namespace gx {

TransitionJumpZoom* TransitionJumpZoom::create(float t, Scene* scene) {
    auto* transition = new (std::nothrow) TransitionJumpZoom();
    if (transition && transition->initWithDuration(t, scene)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

void TransitionJumpZoom::onEnter() {
    if (sendScriptEventBefore(kNodeOnEnter))
        return;
    TransitionScene::onEnter();
    const Size size = Director::getInstance()->getWinSize();

    // The in scene starts at half size, one window width to the right, so the jump by minus that
    // width lands it at x 0.
    _inScene->setScale(0.5f);
    _inScene->setPosition(size.width, 0.0f);
    _inScene->setAnchorPoint(Vec2(0.5f, 0.5f));
    _outScene->setAnchorPoint(Vec2(0.5f, 0.5f));

    // One jump serves both scenes: the out scene's ends before the in scene's begins.
    ActionInterval* jump = JumpBy::create(_duration / 4, Vec2(-size.width, 0.0f), size.width / 4, 2);
    ActionInterval* scaleIn = ScaleTo::create(_duration / 4, 1.0f);
    ActionInterval* scaleOut = ScaleTo::create(_duration / 4, 0.5f);
    ActionInterval* jumpZoomOut = Sequence::create(scaleOut, jump);
    ActionInterval* jumpZoomIn = Sequence::create(jump, scaleIn);
    // Must cover the out scene's shrink and jump, two quarters, so that the shared jump is free.
    ActionInterval* delay = DelayTime::create(_duration / 2);

    _outScene->runAction(jumpZoomOut);
    _inScene->runAction(Sequence::create({delay, jumpZoomIn, finishAction()}));
}

} // namespace gx
