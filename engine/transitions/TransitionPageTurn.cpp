/*
 * Curls one scene like a page by running a 3D grid action on a grid node that draws it, with the
 * other scene drawn flat below. The direction flag decides three things that must agree: which
 * scene is on top, which grid node runs the action, and whether the curl plays in reverse. Both
 * grid nodes get their targets on entry and give them up on exit.
 */
#include "transitions/TransitionPageTurn.h"

#include "2d/NodeGrid.h"
#include "actions/ActionInstant.h"
#include "actions/GridAction.h"
#include "actions/PageTurn3D.h"
#include "actions/ReverseTime.h"
#include "actions/Sequence.h"
#include "base/ScriptEngineProtocol.h"
#include "director/Director.h"

namespace gx {

TransitionPageTurn* TransitionPageTurn::create(float t, Scene* scene, bool backwards) {
    auto* transition = new (std::nothrow) TransitionPageTurn();
    if (transition && transition->initWithDuration(t, scene, backwards)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

TransitionPageTurn* TransitionPageTurn::create(float t, Scene* scene) {
    return create(t, scene, false);
}

TransitionPageTurn::TransitionPageTurn()
    : _inSceneProxy(NodeGrid::create()), _outSceneProxy(NodeGrid::create()) {}

TransitionPageTurn::~TransitionPageTurn() = default;

bool TransitionPageTurn::initWithDuration(float t, Scene* scene, bool backwards) {
    // Set first: the base initialisation asks for the draw order, which depends on it.
    const bool wasBack = _back;
    _back = backwards;
    if (TransitionScene::initWithDuration(t, scene))
        return true;
    // A refused initialisation leaves the direction as it was, so it still agrees with the draw
    // order set earlier.
    _back = wasBack;
    return false;
}

// The page that moves lies on top: the out scene forwards, the in scene backwards.
void TransitionPageTurn::sceneOrder() {
    _isInSceneOnTop = _back;
}

ActionInterval* TransitionPageTurn::actionWithSize(const Size& vector) {
    // The reversed curl starts with the page turned away and ends with it flat.
    if (_back)
        return ReverseTime::create(PageTurn3D::create(_duration, vector));
    return PageTurn3D::create(_duration, vector);
}

void TransitionPageTurn::onEnter() {
    if (sendScriptEventBefore(kNodeOnEnter))
        return;
    TransitionScene::onEnter();
    _inSceneProxy->setTarget(_inScene.get());
    _outSceneProxy->setTarget(_outScene.get());
    _inSceneProxy->onEnter();
    _outSceneProxy->onEnter();

    const Size size = Director::getInstance()->getWinSize();
    // The longer side gets 16 cells: 960 by 640 gives 16 by 12. A square window counts as tall and
    // gets 12 by 16.
    const Size grid = size.width > size.height ? Size(16, 12) : Size(12, 16);
    ActionInterval* action = actionWithSize(grid);
    if (!_back) {
        _outSceneProxy->runAction(Sequence::create({action, finishAction(), StopGrid::create()}));
    } else {
        // The in scene is on top here, so without this it could show flat over the out scene
        // before the uncurl starts; Show brings it back as the first step.
        _inSceneProxy->setVisible(false);
        _inSceneProxy->runAction(
            Sequence::create({Show::create(), action, finishAction(), StopGrid::create()}));
    }
}

void TransitionPageTurn::onExit() {
    if (sendScriptEventBefore(kNodeOnExit))
        return;
    // Both targets are let go before the grid nodes and the transition leave.
    _outSceneProxy->setTarget(nullptr);
    _inSceneProxy->setTarget(nullptr);
    _outSceneProxy->onExit();
    _inSceneProxy->onExit();
    TransitionScene::onExit();
}

void TransitionPageTurn::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    // Scene's own draw, because both scenes are visited below through their grid nodes.
    Scene::draw(renderer, transform, flags);
    if (_isInSceneOnTop) {
        _outSceneProxy->visit(renderer, transform, flags);
        _inSceneProxy->visit(renderer, transform, flags);
    } else {
        _inSceneProxy->visit(renderer, transform, flags);
        _outSceneProxy->visit(renderer, transform, flags);
    }
}

} // namespace gx
