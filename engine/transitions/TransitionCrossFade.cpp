/*
 * Shows the change with two still pictures rather than the live scenes: each scene is drawn once
 * into a texture, the two textures are stacked in a clear layer, and an action fades the upper one
 * to nothing. The base's entry runs before that, and the action's sequence ends by swapping the
 * scenes and finishing the transition. When a texture or the layer cannot be had, the transition
 * finishes without a fade. Leaving removes the layer by the tag it shares with TransitionFade.
 */
#include "transitions/TransitionCrossFade.h"

#include "2d/LayerColor.h"
#include "2d/RenderTexture.h"
#include "2d/Sprite.h"
#include "actions/ActionFade.h"
#include "actions/Sequence.h"
#include "base/ScriptEngineProtocol.h"
#include "director/Director.h"
#include "transitions/TransitionFade.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace gx {

namespace {
// The scene drawn once into a new window-sized render texture centred on the window;
// null when the texture cannot be made.
RenderTexture* pictureOf(Scene* scene, const Size& size) {
    // The depth and stencil buffer lets content that clips by stencil or tests depth draw into the
    // texture.
    RenderTexture* texture =
        RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height),
                              Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8_OES);
    if (!texture)
        return nullptr;
    texture->getSprite()->setAnchorPoint(Vec2(0.5f, 0.5f));
    texture->setPosition(size.width / 2, size.height / 2);
    texture->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Only what is visited between begin and end lands in the texture.
    texture->begin();
    scene->visit();
    texture->end();
    return texture;
}
} // namespace

TransitionCrossFade* TransitionCrossFade::create(float t, Scene* scene) {
    auto* transition = new (std::nothrow) TransitionCrossFade();
    if (transition && transition->initWithDuration(t, scene)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

void TransitionCrossFade::draw(Renderer*, const Mat4&, std::uint32_t) {}

void TransitionCrossFade::onEnter() {
    if (sendScriptEventBefore(kNodeOnEnter))
        return;
    TransitionScene::onEnter();

    const Size size = Director::getInstance()->getWinSize();
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, 0));
    RenderTexture* inTexture = pictureOf(_inScene.get(), size);
    // After a failed first picture the second is not tried.
    RenderTexture* outTexture = inTexture ? pictureOf(_outScene.get(), size) : nullptr;
    if (!inTexture || !outTexture) {
        // Nothing would ever end the transition, with input held back.
        finish();
        return;
    }

    // The in picture replaces what lies under it. The out picture leaves one minus its alpha of
    // the in picture: at alpha 0.25, three quarters of it show.
    inTexture->getSprite()->setBlendFunc(BlendFunc{GL_ONE, GL_ZERO});
    outTexture->getSprite()->setBlendFunc(BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
    layer->addChild(inTexture);
    // Added second, so it lies over the in picture.
    layer->addChild(outTexture);
    inTexture->getSprite()->setOpacity(255);
    outTexture->getSprite()->setOpacity(255);

    outTexture->getSprite()->runAction(Sequence::create(
        {FadeTo::create(_duration, 0),
         stepAction([](TransitionScene* transition) { transition->hideOutShowIn(); }), finishAction()}));
    // A layer the add refused would never end the transition.
    if (!tryAddChild(layer, 2, TransitionFade::FADE_LAYER_TAG))
        finish();
}

void TransitionCrossFade::onExit() {
    if (sendScriptEventBefore(kNodeOnExit))
        return;
    removeChildByTag(TransitionFade::FADE_LAYER_TAG, false);
    TransitionScene::onExit();
}

} // namespace gx
