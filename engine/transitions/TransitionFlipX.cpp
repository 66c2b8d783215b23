/*
 * Turns the out scene edge-on in the first half of the duration and the in scene from edge-on to
 * facing front in the second half. One helper runs both sequences; the three transitions differ in
 * the angles they pass to it. The finish action goes at the end of the in scene's sequence, as its
 * turn is the last thing to be seen.
 */
#include "transitions/TransitionFlipX.h"

#include "actions/ActionCamera.h"
#include "actions/ActionInstant.h"
#include "actions/Sequence.h"
#include "base/ScriptEngineProtocol.h"

namespace gx {

namespace {
// The out scene turns first: over half the duration it turns from angle z 0 by delta, then
// hides; the in scene waits half the duration, shows and turns from inAngleZ by delta.
void runFlip(Scene* in, Scene* out, float duration, float inAngleZ, float deltaZ, float inAngleX,
             float outAngleX, FiniteTimeAction* finish) {
    const float half = duration / 2;
    // Hidden at once, because the Show in its sequence comes only after the delay.
    in->setVisible(false);
    // The camera keeps radius 1 and a fixed x angle; just the z angle moves. With a duration of 2
    // the scene waits 1, shows, and turns for 1.
    in->runAction(Sequence::create({DelayTime::create(half), Show::create(),
                                    OrbitCamera::create(half, 1, 0, inAngleZ, deltaZ, inAngleX, 0), finish}));
    // The closing delay makes this sequence last the whole duration, like the in scene's.
    out->runAction(Sequence::create(
        {OrbitCamera::create(half, 1, 0, 0, deltaZ, outAngleX, 0), Hide::create(), DelayTime::create(half)}));
}
} // namespace

TransitionFlipX* TransitionFlipX::create(float t, Scene* scene) {
    return create(t, scene, Orientation::RIGHT_OVER);
}

TransitionFlipX* TransitionFlipX::create(float t, Scene* scene, Orientation orientation) {
    return createTransition<TransitionFlipX>(t, scene, orientation);
}

void TransitionFlipX::onEnter() {
    if (sendScriptEventBefore(kNodeOnEnter))
        return;
    TransitionScene::onEnter();
    const bool right = _orientation == Orientation::RIGHT_OVER;
    // Over from the right, the out scene turns 0 to 90 and the in scene 270 to 360, which faces
    // front again. The other way they turn 0 to -90 and 90 to 0.
    runFlip(_inScene.get(), _outScene.get(), _duration, right ? 270 : 90, right ? 90 : -90, 0, 0,
            finishAction());
}

TransitionFlipY* TransitionFlipY::create(float t, Scene* scene) {
    return create(t, scene, Orientation::UP_OVER);
}

TransitionFlipY* TransitionFlipY::create(float t, Scene* scene, Orientation orientation) {
    return createTransition<TransitionFlipY>(t, scene, orientation);
}

void TransitionFlipY::onEnter() {
    if (sendScriptEventBefore(kNodeOnEnter))
        return;
    TransitionScene::onEnter();
    const bool up = _orientation == Orientation::UP_OVER;
    // The x angle of 90 for both scenes tips the orbit, so the same z angles turn them about the
    // horizontal axis.
    runFlip(_inScene.get(), _outScene.get(), _duration, up ? 270 : 90, up ? 90 : -90, 90, 90, finishAction());
}

TransitionFlipAngular* TransitionFlipAngular::create(float t, Scene* scene) {
    return create(t, scene, Orientation::RIGHT_OVER);
}

TransitionFlipAngular* TransitionFlipAngular::create(float t, Scene* scene, Orientation orientation) {
    return createTransition<TransitionFlipAngular>(t, scene, orientation);
}

void TransitionFlipAngular::onEnter() {
    if (sendScriptEventBefore(kNodeOnEnter))
        return;
    TransitionScene::onEnter();
    const bool right = _orientation == Orientation::RIGHT_OVER;
    // The x angles are opposite, -45 for the in scene and 45 for the out scene, which slants the
    // two turns.
    runFlip(_inScene.get(), _outScene.get(), _duration, right ? 270 : 90, right ? 90 : -90, -45, 45,
            finishAction());
}

} // namespace gx
