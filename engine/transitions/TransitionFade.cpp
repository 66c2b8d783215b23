/*
 * Runs one colour layer over both scenes, its opacity rising for half the duration and falling for
 * the other half, with the scenes swapped in between. The colour is stored at initialisation and
 * read when the transition enters.
 */
#include "transitions/TransitionFade.h"

#include "2d/LayerColor.h"
#include "actions/ActionFade.h"
#include "actions/Sequence.h"
#include "base/ScriptEngineProtocol.h"

namespace gx {

TransitionFade* TransitionFade::create(float t, Scene* scene) {
    return create(t, scene, Color3B(0, 0, 0));
}

TransitionFade* TransitionFade::create(float t, Scene* scene, const Color3B& color) {
    auto* transition = new (std::nothrow) TransitionFade();
    if (transition && transition->initWithDuration(t, scene, color)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

bool TransitionFade::initWithDuration(float t, Scene* scene) {
    return initWithDuration(t, scene, Color3B(0, 0, 0));
}

bool TransitionFade::initWithDuration(float t, Scene* scene, const Color3B& color) {
    // Qualified on purpose: the plain two-argument call would reach the override above, which
    // calls this one again, without end.
    if (!TransitionScene::initWithDuration(t, scene))
        return false;
    _color = Color4B(color.r, color.g, color.b, 0);
    return true;
}

void TransitionFade::onEnter() {
    if (sendScriptEventBefore(kNodeOnEnter))
        return;
    TransitionScene::onEnter();

    LayerColor* layer = LayerColor::create(_color);
    // Hidden until hideOutShowIn, so that only the out scene shows while the colour rises.
    _inScene->setVisible(false);
    // A layer the add refused would never end the transition.
    if (!tryAddChild(layer, 2, FADE_LAYER_TAG)) {
        finish();
        return;
    }
    // With a duration of 1, the colour rises for 0.5, the scenes swap, and it falls for 0.5 before
    // the finish.
    layer->runAction(
        Sequence::create({FadeIn::create(_duration / 2),
                          stepAction([](TransitionScene* transition) { transition->hideOutShowIn(); }),
                          FadeOut::create(_duration / 2), finishAction()}));
}

void TransitionFade::onExit() {
    if (sendScriptEventBefore(kNodeOnExit))
        return;
    TransitionScene::onExit();
    removeChildByTag(FADE_LAYER_TAG, false);
}

} // namespace gx
