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

template <class T> T* createSlideIn(float t, Scene* scene) {
    auto* transition = new (std::nothrow) T();
    if (transition && transition->initWithDuration(t, scene)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

Size slideInWindowSize() {
    return Director::getInstance()->getWinSize();
}
} // namespace

TransitionSlideInL* TransitionSlideInL::create(float t, Scene* scene) {
    return createSlideIn<TransitionSlideInL>(t, scene);
}

void TransitionSlideInL::sceneOrder() {
    _isInSceneOnTop = false;
}

ActionInterval* TransitionSlideInL::easeActionWithAction(ActionInterval* action) {
    return EaseOut::create(action, 2.0f);
}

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
    ActionInterval* in = action();
    ActionInterval* out = action();
    _inScene->runAction(easeActionWithAction(in));
    _outScene->runAction(Sequence::create(easeActionWithAction(out), finishAction()));
}

TransitionSlideInR* TransitionSlideInR::create(float t, Scene* scene) {
    return createSlideIn<TransitionSlideInR>(t, scene);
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
    return createSlideIn<TransitionSlideInT>(t, scene);
}

void TransitionSlideInT::sceneOrder() {
    _isInSceneOnTop = false;
}

void TransitionSlideInT::initScenes() {
    _inScene->setPosition(0.0f, slideInWindowSize().height - kSlideAdjust);
}

ActionInterval* TransitionSlideInT::action() {
    return MoveBy::create(_duration, Vec2(0.0f, -(slideInWindowSize().height - kSlideAdjust)));
}

TransitionSlideInB* TransitionSlideInB::create(float t, Scene* scene) {
    return createSlideIn<TransitionSlideInB>(t, scene);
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
