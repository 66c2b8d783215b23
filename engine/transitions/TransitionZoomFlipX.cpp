/*
 * Three scene transitions that turn the old scene away while it shrinks, then turn the new one in
 * while it grows, each in its own half of the duration. Each onEnter picks start angle, sweep and
 * tilt and hands them to the shared runZoomFlip, which gives both scenes their action sequences.
 * The finish action is the last step of the in scene's sequence, so the transition ends only after
 * the new scene is fully turned in.
 */
#include "transitions/TransitionZoomFlipX.h"

#include "actions/ActionCamera.h"
#include "actions/ActionInstant.h"
#include "actions/ActionScale.h"
#include "actions/Sequence.h"
#include "actions/Spawn.h"
#include "base/ScriptEngineProtocol.h"

namespace gx {

namespace {
// As the plain flips, with the scale going to half and back; extraShow puts one more Show
// after the in scene's turn.
void runZoomFlip(Scene* in, Scene* out, float duration, float inAngleZ, float deltaZ, float inAngleX,
                 float outAngleX, bool extraShow, FiniteTimeAction* finish) {
    // With a duration of 1 second the out scene turns from 0 to 0.5 and the in scene from 0.5 to
    // 1; both sequences last the full second.
    const float half = duration / 2;
    // Hidden until its own half begins, when the Show inside the spawn brings it back.
    in->setVisible(false);
    in->setScale(0.5f);
    Vector<FiniteTimeAction*> inSteps;
    inSteps.pushBack(DelayTime::create(half));
    inSteps.pushBack(Spawn::create({OrbitCamera::create(half, 1, 0, inAngleZ, deltaZ, inAngleX, 0),
                                    ScaleTo::create(half, 1.0f), Show::create()}));
    if (extraShow)
        inSteps.pushBack(Show::create());
    inSteps.pushBack(finish);
    in->runAction(Sequence::create(inSteps));
    out->runAction(Sequence::create(
        {Spawn::create(OrbitCamera::create(half, 1, 0, 0, deltaZ, outAngleX, 0), ScaleTo::create(half, 0.5f)),
         Hide::create(), DelayTime::create(half)}));
}
} // namespace

TransitionZoomFlipX* TransitionZoomFlipX::create(float t, Scene* scene) {
    return create(t, scene, Orientation::RIGHT_OVER);
}

TransitionZoomFlipX* TransitionZoomFlipX::create(float t, Scene* scene, Orientation orientation) {
    return createTransition<TransitionZoomFlipX>(t, scene, orientation);
}

// A true result from the script event ends the method before the base class enters and before
// either scene gets an action.
void TransitionZoomFlipX::onEnter() {
    if (sendScriptEventBefore(kNodeOnEnter))
        return;
    TransitionScene::onEnter();
    const bool right = _orientation == Orientation::RIGHT_OVER;
    // Start angle and sweep add up to a whole turn or to zero, 270 + 90 = 360 or 90 - 90 = 0, so
    // the in scene ends facing the viewer.
    runZoomFlip(_inScene.get(), _outScene.get(), _duration, right ? 270 : 90, right ? 90 : -90, 0, 0, false,
                finishAction());
}

TransitionZoomFlipY* TransitionZoomFlipY::create(float t, Scene* scene) {
    return create(t, scene, Orientation::UP_OVER);
}

TransitionZoomFlipY* TransitionZoomFlipY::create(float t, Scene* scene, Orientation orientation) {
    return createTransition<TransitionZoomFlipY>(t, scene, orientation);
}

void TransitionZoomFlipY::onEnter() {
    if (sendScriptEventBefore(kNodeOnEnter))
        return;
    TransitionScene::onEnter();
    const bool up = _orientation == Orientation::UP_OVER;
    // The X angle of 90 on both scenes makes the flip vertical; the Z angles work as in the
    // horizontal flip.
    runZoomFlip(_inScene.get(), _outScene.get(), _duration, up ? 270 : 90, up ? 90 : -90, 90, 90, false,
                finishAction());
}

TransitionZoomFlipAngular* TransitionZoomFlipAngular::create(float t, Scene* scene) {
    return create(t, scene, Orientation::RIGHT_OVER);
}

TransitionZoomFlipAngular* TransitionZoomFlipAngular::create(float t, Scene* scene, Orientation orientation) {
    return createTransition<TransitionZoomFlipAngular>(t, scene, orientation);
}

void TransitionZoomFlipAngular::onEnter() {
    if (sendScriptEventBefore(kNodeOnEnter))
        return;
    TransitionScene::onEnter();
    const bool right = _orientation == Orientation::RIGHT_OVER;
    runZoomFlip(_inScene.get(), _outScene.get(), _duration, right ? 270 : 90, right ? 90 : -90, -45, 45, true,
                finishAction());
}

} // namespace gx
