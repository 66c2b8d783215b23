/*
 * Runs a tile effect on a grid node that stands in for the out scene, while the in scene is drawn
 * directly beneath it. The grid node belongs to the transition but is not its child, so it is
 * entered, left and visited from the overrides here.
 */
#include "transitions/TransitionTurnOffTiles.h"

#include "2d/NodeGrid.h"
#include "actions/ActionTiledGrid.h"
#include "actions/GridAction.h"
#include "actions/Sequence.h"
#include "base/ScriptEngineProtocol.h"
#include "director/Director.h"

namespace gx {

namespace {
// Twelve rows, and as many columns as the width holds twelfths of the height (truncated).
Size turnOffGridSize() {
    const Size size = Director::getInstance()->getWinSize();
    // For 1136 by 640 the ratio is 1.775, and 12 * 1.775 = 21.3 gives 21 columns.
    const float aspect = size.width / size.height;
    return Size(static_cast<float>(static_cast<int>(12 * aspect)), 12.0f);
}
} // namespace

TransitionTurnOffTiles* TransitionTurnOffTiles::create(float t, Scene* scene) {
    auto* transition = new (std::nothrow) TransitionTurnOffTiles();
    if (transition && transition->initWithDuration(t, scene)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

TransitionTurnOffTiles::TransitionTurnOffTiles() : _outSceneProxy(NodeGrid::create()) {}

TransitionTurnOffTiles::~TransitionTurnOffTiles() = default;

// The out scene has to lie on top, or the in scene would cover the tiles and the effect could not
// be seen.
void TransitionTurnOffTiles::sceneOrder() {
    _isInSceneOnTop = false;
}

ActionInterval* TransitionTurnOffTiles::easeActionWithAction(ActionInterval* action) {
    return action;
}

void TransitionTurnOffTiles::onEnter() {
    if (sendScriptEventBefore(kNodeOnEnter))
        return;
    // The base call comes first, so the in scene has been entered by the time tiles start to
    // uncover it.
    TransitionScene::onEnter();
    _outSceneProxy->setTarget(_outScene.get());
    _outSceneProxy->onEnter();
    TurnOffTiles* toff = TurnOffTiles::create(_duration, turnOffGridSize());
    // finish hides the out scene before StopGrid ends the effect on the grid node.
    _outSceneProxy->runAction(
        Sequence::create({easeActionWithAction(toff), finishAction(), StopGrid::create()}));
}

void TransitionTurnOffTiles::onExit() {
    if (sendScriptEventBefore(kNodeOnExit))
        return;
    _outSceneProxy->setTarget(nullptr);
    _outSceneProxy->onExit();
    TransitionScene::onExit();
}

void TransitionTurnOffTiles::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    // Skips TransitionScene's draw, which would visit the out scene itself and fill the gaps left
    // by the tiles turned off.
    Scene::draw(renderer, transform, flags);
    if (_isInSceneOnTop) {
        _outSceneProxy->visit(renderer, transform, flags);
        _inScene->visit(renderer, transform, flags);
    } else {
        _inScene->visit(renderer, transform, flags);
        _outSceneProxy->visit(renderer, transform, flags);
    }
}

} // namespace gx
