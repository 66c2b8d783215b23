/*
 * Builds frame animations and the copies made of them. The factories create an object, run the
 * matching init method and return it autoreleased, so a caller that wants to keep it must retain
 * it. Sprite frames from a list, an image file or part of a texture all go through addSpriteFrame,
 * which wraps each one in an AnimationFrame and raises the running total of delay units together
 * with the list.
 */
#include "2d/Animation.h"

#include "2d/AnimationFrame.h"
#include "2d/SpriteFrame.h"
#include "base/Log.h"
#include "director/Director.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace gx {

Animation* Animation::create() {
    return createAutoreleased<Animation>();
}

Animation* Animation::create(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops) {
    auto* animation = new Animation();
    animation->initWithAnimationFrames(frames, delayPerUnit, loops);
    animation->autorelease();
    return animation;
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay,
                                             unsigned loops) {
    auto* animation = new Animation();
    animation->initWithSpriteFrames(frames, delay, loops);
    animation->autorelease();
    return animation;
}

bool Animation::init() {
    _loops = 1;
    _delayPerUnit = 0.0f;
    return true;
}

bool Animation::initWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit,
                                        unsigned loops) {
    _delayPerUnit = delayPerUnit;
    _loops = loops;
    _frames = frames;
    for (AnimationFrame* frame : _frames)
        _totalDelayUnits += frame->getDelayUnits();
    return true;
}

bool Animation::initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned loops) {
    _delayPerUnit = delay;
    _loops = loops;
    for (SpriteFrame* frame : frames)
        addSpriteFrame(frame);
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    _frames.pushBack(AnimationFrame::create(frame, 1.0f, ValueMap()));
    _totalDelayUnits += 1.0f;
}

// An image that cannot be loaded leaves the frames and the total as they were.
void Animation::addSpriteFrameWithFile(const std::string& filename) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!texture) {
        log("Animation: no image '%s' to add as a frame", filename.c_str());
        return;
    }
    addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(Vec2(), texture->getContentSize())));
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect) {
    addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

// Goes through create, so the total is summed afresh from the shared frames. The restore flag is
// no argument of create and has to be copied apart.
Animation* Animation::clone() const {
    Animation* copy = create(_frames, _delayPerUnit, _loops);
    copy->setRestoreOriginalFrame(_restoreOriginalFrame);
    return copy;
}

} // namespace gx
