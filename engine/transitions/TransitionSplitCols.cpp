/*
 * Shows both scenes through one grid node, which is pointed at the out scene for the first half
 * and at the in scene for the second. The grid node is not a child of the transition, so onEnter,
 * onExit and draw pass those calls on to it by hand.
 */
#include "transitions/TransitionSplitCols.h"

#include "2d/NodeGrid.h"
#include "actions/ActionEase.h"
#include "actions/ActionTiledGrid.h"
#include "actions/GridAction.h"
#include "actions/Sequence.h"
#include "base/ScriptEngineProtocol.h"

namespace gx {

TransitionSplitCols* TransitionSplitCols::create(float t, Scene* scene) {
    return createTransition<TransitionSplitCols>(t, scene);
}

TransitionSplitCols::TransitionSplitCols() : _gridProxy(NodeGrid::create()) {}

TransitionSplitCols::~TransitionSplitCols() = default;

ActionInterval* TransitionSplitCols::action() {
    return SplitCols::create(_duration / 2, 3);
}

// Wraps the whole two-part sequence, not each half. The curve is symmetric, so the change of scene
// still falls at the middle of the duration.
ActionInterval* TransitionSplitCols::easeActionWithAction(ActionInterval* action) {
    return EaseInOut::create(action, 3.0f);
}

void TransitionSplitCols::switchTargetToInscene() {
    _gridProxy->setTarget(_inScene.get());
}

void TransitionSplitCols::onEnter() {
    if (sendScriptEventBefore(kNodeOnEnter))
        return;
    TransitionScene::onEnter();
    _gridProxy->setTarget(_outScene.get());
    _gridProxy->onEnter();

    // For a duration of 2 the split takes 1, the target changes, and the reversed split takes the
    // other 1.
    ActionInterval* split = action();
    ActionInterval* halves =
        Sequence::create({split, stepAction([](TransitionScene* transition) {
                              static_cast<TransitionSplitCols*>(transition)->switchTargetToInscene();
                          }),
                          split->reverse()});
    // finish only schedules the scene change, so the sequence can still go on to StopGrid.
    _gridProxy->runAction(
        Sequence::create({easeActionWithAction(halves), finishAction(), StopGrid::create()}));
}

void TransitionSplitCols::onExit() {
    if (sendScriptEventBefore(kNodeOnExit))
        return;
    // The target is let go before the base class sends the out scene its exit.
    _gridProxy->setTarget(nullptr);
    _gridProxy->onExit();
    TransitionScene::onExit();
}

void TransitionSplitCols::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    // Calls Scene's draw, not TransitionScene's, which would also draw both scenes whole, without
    // the grid.
    Scene::draw(renderer, transform, flags);
    _gridProxy->visit(renderer, transform, flags);
}

TransitionSplitRows* TransitionSplitRows::create(float t, Scene* scene) {
    return createTransition<TransitionSplitRows>(t, scene);
}

ActionInterval* TransitionSplitRows::action() {
    return SplitRows::create(_duration / 2, 3);
}

} // namespace gx
