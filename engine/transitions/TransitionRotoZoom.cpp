/*
 * Plays one move twice: forwards on the out scene in the first half of the duration, backwards on
 * the in scene in the second. Both start in onEnter once the base class has entered the in scene.
 */
#include "transitions/TransitionRotoZoom.h"

#include "actions/ActionRotate.h"
#include "actions/ActionScale.h"
#include "actions/Sequence.h"
#include "actions/Spawn.h"
#include "base/ScriptEngineProtocol.h"

namespace gx {

TransitionRotoZoom* TransitionRotoZoom::create(float t, Scene* scene) {
    auto* transition = new (std::nothrow) TransitionRotoZoom();
    if (transition && transition->initWithDuration(t, scene)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

void TransitionRotoZoom::onEnter() {
    if (sendScriptEventBefore(kNodeOnEnter))
        return;
    TransitionScene::onEnter();

    _inScene->setScale(0.001f);
    _outScene->setScale(1.0f);
    _inScene->setAnchorPoint(Vec2(0.5f, 0.5f));
    _outScene->setAnchorPoint(Vec2(0.5f, 0.5f));

    ActionInterval* rotoZoom = Sequence::create(
        Spawn::create(ScaleBy::create(_duration / 2, 0.001f), RotateBy::create(_duration / 2, 360 * 2)),
        DelayTime::create(_duration / 2));
    _outScene->runAction(rotoZoom);
    // Reversed, the delay comes first: the in scene waits at 0.001, then grows by 1 / 0.001 = 1000
    // to full scale. It ends last, so it carries the finish.
    _inScene->runAction(Sequence::create(rotoZoom->reverse(), finishAction()));
}

} // namespace gx
