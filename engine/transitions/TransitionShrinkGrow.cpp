/*
 * Scales both scenes at once over the whole duration, with the same easing, so that they end
 * together. Because of that only the out scene's sequence needs to carry the finish.
 */
#include "transitions/TransitionShrinkGrow.h"

#include "actions/ActionEase.h"
#include "actions/ActionScale.h"
#include "actions/Sequence.h"
#include "base/ScriptEngineProtocol.h"

namespace gx {

TransitionShrinkGrow* TransitionShrinkGrow::create(float t, Scene* scene) {
    auto* transition = new (std::nothrow) TransitionShrinkGrow();
    if (transition && transition->initWithDuration(t, scene)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

ActionInterval* TransitionShrinkGrow::easeActionWithAction(ActionInterval* action) {
    return EaseOut::create(action, 2.0f);
}

void TransitionShrinkGrow::onEnter() {
    if (sendScriptEventBefore(kNodeOnEnter))
        return;
    TransitionScene::onEnter();

    _inScene->setScale(0.001f);
    _outScene->setScale(1.0f);
    // Scaling works about the anchor point, so the scenes draw to different points, a third and
    // two thirds across. At 0.01 the out scene is still a speck; finish hides it.
    _inScene->setAnchorPoint(Vec2(2 / 3.0f, 0.5f));
    _outScene->setAnchorPoint(Vec2(1 / 3.0f, 0.5f));

    _inScene->runAction(easeActionWithAction(ScaleTo::create(_duration, 1.0f)));
    _outScene->runAction(
        Sequence::create(easeActionWithAction(ScaleTo::create(_duration, 0.01f)), finishAction()));
}

} // namespace gx
