/*
 * Draws one scene into a texture, hands the picture to a progress timer over the live scenes, and
 * runs the timer's percentage from _from to _to before finishing. setupTransition picks the scene
 * and the two percentages, and progressTimerNodeWithRenderTexture makes the timer; subclasses vary
 * the effect through these two. The percentage a timer is made with has to match _from, or the
 * picture would jump on the first step. Without a texture or a timer the transition finishes
 * early.
 */
#include "transitions/TransitionProgress.h"

#include "2d/ProgressTimer.h"
#include "2d/RenderTexture.h"
#include "2d/Sprite.h"
#include "actions/ActionProgressTimer.h"
#include "actions/Sequence.h"
#include "base/ScriptEngineProtocol.h"
#include "director/Director.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace gx {

namespace {
// A timer of the type over the picture (shown upright), centred on the window. Its
// percentage is set last by the callers: a change of it builds what the settings show.
ProgressTimer* timerOver(RenderTexture* texture, ProgressTimer::Type type) {
    ProgressTimer* node = ProgressTimer::create(texture->getSprite());
    if (!node)
        return nullptr;
    const Size size = Director::getInstance()->getWinSize();
    node->getSprite()->setFlippedY(true);
    node->setType(type);
    node->setPosition(size.width / 2, size.height / 2);
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    return node;
}

// Starts at 100, the whole picture, to match the _from of the default setup; only the sweep
// direction differs between the two callers.
ProgressTimer* radialOver(RenderTexture* texture, bool reverse) {
    ProgressTimer* node = timerOver(texture, ProgressTimer::Type::RADIAL);
    if (!node)
        return nullptr;
    node->setReverseDirection(reverse);
    node->setPercentage(100);
    return node;
}

// The midpoint is where the bar shrinks to or grows from, and the rate says how much each axis
// follows the percentage: 0 keeps that axis at full size.
ProgressTimer* barOver(RenderTexture* texture, const Vec2& midpoint, const Vec2& rate, float percentage) {
    ProgressTimer* node = timerOver(texture, ProgressTimer::Type::BAR);
    if (!node)
        return nullptr;
    node->setMidpoint(midpoint);
    node->setBarChangeRate(rate);
    node->setPercentage(percentage);
    return node;
}
} // namespace

TransitionProgress* TransitionProgress::create(float t, Scene* scene) {
    return createTransition<TransitionProgress>(t, scene);
}

void TransitionProgress::sceneOrder() {
    _isInSceneOnTop = false;
}

// By default the out scene's picture is wiped away, from whole to nothing, and uncovers the in
// scene.
void TransitionProgress::setupTransition() {
    _sceneToBeModified = _outScene.get();
    _from = 100;
    _to = 0;
}

// Null here, so a plain TransitionProgress swaps the scenes and finishes at once; a subclass has
// to supply the timer.
ProgressTimer* TransitionProgress::progressTimerNodeWithRenderTexture(RenderTexture*) {
    return nullptr;
}

void TransitionProgress::onEnter() {
    if (sendScriptEventBefore(kNodeOnEnter))
        return;
    TransitionScene::onEnter();
    // Needed before the picture is drawn, as it chooses the scene to visit.
    setupTransition();

    const Size size = Director::getInstance()->getWinSize();
    RenderTexture* texture =
        RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height),
                              Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8_OES);
    if (!texture) {
        // Nothing would ever end the transition, with input held back.
        finish();
        return;
    }
    texture->getSprite()->setAnchorPoint(Vec2(0.5f, 0.5f));
    texture->setPosition(size.width / 2, size.height / 2);
    texture->setAnchorPoint(Vec2(0.5f, 0.5f));

    // The picture of the scene on opaque black.
    texture->beginWithClear(0, 0, 0, 1);
    _sceneToBeModified->visit();
    texture->end();

    // The picture now stands in for the out scene, so the live in scene can show beneath it. This
    // waits until after the visit, because a hidden scene would leave the picture black. When the
    // in scene is the one pictured, the out scene stays visible under the growing picture.
    if (_sceneToBeModified == _outScene.get())
        hideOutShowIn();

    ProgressTimer* node = progressTimerNodeWithRenderTexture(texture);
    if (!node) {
        finish();
        return;
    }
    // Linear over the whole duration: at the default 100 to 0, half the time leaves 50.
    node->runAction(Sequence::create(ProgressFromTo::create(_duration, _from, _to), finishAction()));
    // A timer the add refused would never end the transition.
    if (!tryAddChild(node, 2, PROGRESS_TIMER_TAG))
        finish();
}

void TransitionProgress::onExit() {
    if (sendScriptEventBefore(kNodeOnExit))
        return;
    // Removed with cleanup, which also stops the timer's actions if they are still running.
    removeChildByTag(PROGRESS_TIMER_TAG, true);
    TransitionScene::onExit();
}

TransitionProgressRadialCCW* TransitionProgressRadialCCW::create(float t, Scene* scene) {
    return createTransition<TransitionProgressRadialCCW>(t, scene);
}

ProgressTimer* TransitionProgressRadialCCW::progressTimerNodeWithRenderTexture(RenderTexture* texture) {
    return radialOver(texture, false);
}

TransitionProgressRadialCW* TransitionProgressRadialCW::create(float t, Scene* scene) {
    return createTransition<TransitionProgressRadialCW>(t, scene);
}

ProgressTimer* TransitionProgressRadialCW::progressTimerNodeWithRenderTexture(RenderTexture* texture) {
    return radialOver(texture, true);
}

TransitionProgressHorizontal* TransitionProgressHorizontal::create(float t, Scene* scene) {
    return createTransition<TransitionProgressHorizontal>(t, scene);
}

ProgressTimer* TransitionProgressHorizontal::progressTimerNodeWithRenderTexture(RenderTexture* texture) {
    // Only the width changes, towards the right edge: at 50 the right half of the picture is left.
    return barOver(texture, Vec2(1, 0), Vec2(1, 0), 100);
}

TransitionProgressVertical* TransitionProgressVertical::create(float t, Scene* scene) {
    return createTransition<TransitionProgressVertical>(t, scene);
}

ProgressTimer* TransitionProgressVertical::progressTimerNodeWithRenderTexture(RenderTexture* texture) {
    // Only the height changes, towards the bottom edge: at 50 the bottom half is left.
    return barOver(texture, Vec2(0, 0), Vec2(0, 1), 100);
}

TransitionProgressInOut* TransitionProgressInOut::create(float t, Scene* scene) {
    return createTransition<TransitionProgressInOut>(t, scene);
}

// The reverse of the default: the in scene's picture grows from nothing over the live out scene.
void TransitionProgressInOut::setupTransition() {
    _sceneToBeModified = _inScene.get();
    _from = 0;
    _to = 100;
}

ProgressTimer* TransitionProgressInOut::progressTimerNodeWithRenderTexture(RenderTexture* texture) {
    // Both axes change about the centre: at 50 the picture shows through a centred opening half as
    // wide and half as high. It starts at 0 to match _from.
    return barOver(texture, Vec2(0.5f, 0.5f), Vec2(1, 1), 0);
}

TransitionProgressOutIn* TransitionProgressOutIn::create(float t, Scene* scene) {
    return createTransition<TransitionProgressOutIn>(t, scene);
}

ProgressTimer* TransitionProgressOutIn::progressTimerNodeWithRenderTexture(RenderTexture* texture) {
    // The same centred shape, but with the default setup: the out scene's picture starts whole and
    // shrinks into the middle.
    return barOver(texture, Vec2(0.5f, 0.5f), Vec2(1, 1), 100);
}

} // namespace gx
