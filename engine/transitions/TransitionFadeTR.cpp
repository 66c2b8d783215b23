/*
 * Draws the out scene through a grid node that stands in for it, and runs a tile fade on that node
 * while the in scene lies underneath. The entry, exit and drawing here serve all four directions;
 * the subclasses replace just the action that actionWithSize makes. The grid node gets its target
 * on entry and loses it on exit.
 */
#include "transitions/TransitionFadeTR.h"

#include "2d/NodeGrid.h"
#include "actions/ActionTiledGrid.h"
#include "actions/GridAction.h"
#include "actions/Sequence.h"
#include "base/ScriptEngineProtocol.h"
#include "director/Director.h"

namespace gx {

namespace {
// Twelve rows, and as many columns as the width holds twelfths of the height (truncated).
Size fadeTilesGridSize() {
    const Size size = Director::getInstance()->getWinSize();
    // A window of 1136 by 640 has aspect 1.775, and 12 times that is 21.3, so the grid is 21 by
    // 12.
    const float aspect = size.width / size.height;
    return Size(static_cast<float>(static_cast<int>(12 * aspect)), 12.0f);
}
} // namespace

TransitionFadeTR* TransitionFadeTR::create(float t, Scene* scene) {
    return createTransition<TransitionFadeTR>(t, scene);
}

TransitionFadeTR::TransitionFadeTR() : _outSceneProxy(NodeGrid::create()) {}

TransitionFadeTR::~TransitionFadeTR() = default;

// The out scene has to be on top, or its fading tiles would be hidden behind the in scene.
void TransitionFadeTR::sceneOrder() {
    _isInSceneOnTop = false;
}

ActionInterval* TransitionFadeTR::actionWithSize(const Size& size) {
    return FadeOutTRTiles::create(_duration, size);
}

// A subclass can wrap the tile action in an ease here; onEnter runs whatever this returns as the
// first step.
ActionInterval* TransitionFadeTR::easeActionWithAction(ActionInterval* action) {
    return action;
}

void TransitionFadeTR::onEnter() {
    if (sendScriptEventBefore(kNodeOnEnter))
        return;
    TransitionScene::onEnter();
    // The target is set before the action starts, so that the grid has the out scene to draw from
    // its first frame.
    _outSceneProxy->setTarget(_outScene.get());
    _outSceneProxy->onEnter();
    ActionInterval* action = actionWithSize(fadeTilesGridSize());
    _outSceneProxy->runAction(
        Sequence::create({easeActionWithAction(action), finishAction(), StopGrid::create()}));
}

void TransitionFadeTR::onExit() {
    if (sendScriptEventBefore(kNodeOnExit))
        return;
    // The target is let go before the grid node and the transition leave.
    _outSceneProxy->setTarget(nullptr);
    _outSceneProxy->onExit();
    TransitionScene::onExit();
}

void TransitionFadeTR::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    // Calls Scene's draw, not TransitionScene's, because both visits are made below and the out
    // scene must go through the grid node.
    Scene::draw(renderer, transform, flags);
    if (_isInSceneOnTop) {
        _outSceneProxy->visit(renderer, transform, flags);
        _inScene->visit(renderer, transform, flags);
    } else {
        _inScene->visit(renderer, transform, flags);
        _outSceneProxy->visit(renderer, transform, flags);
    }
}

TransitionFadeBL* TransitionFadeBL::create(float t, Scene* scene) {
    return createTransition<TransitionFadeBL>(t, scene);
}

ActionInterval* TransitionFadeBL::actionWithSize(const Size& size) {
    return FadeOutBLTiles::create(_duration, size);
}

TransitionFadeUp* TransitionFadeUp::create(float t, Scene* scene) {
    return createTransition<TransitionFadeUp>(t, scene);
}

ActionInterval* TransitionFadeUp::actionWithSize(const Size& size) {
    return FadeOutUpTiles::create(_duration, size);
}

TransitionFadeDown* TransitionFadeDown::create(float t, Scene* scene) {
    return createTransition<TransitionFadeDown>(t, scene);
}

ActionInterval* TransitionFadeDown::actionWithSize(const Size& size) {
    return FadeOutDownTiles::create(_duration, size);
}

} // namespace gx
