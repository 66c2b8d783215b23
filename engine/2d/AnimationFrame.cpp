/*
 * Creates, refills and copies single animation steps, each holding a sprite frame, its delay and
 * user info.
 */
#include "2d/AnimationFrame.h"

#include "2d/SpriteFrame.h"

namespace gx {

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
    auto* frame = new AnimationFrame();
    frame->initWithSpriteFrame(spriteFrame, delayUnits, userInfo);
    frame->autorelease();
    return frame;
}

bool AnimationFrame::initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits,
                                         const ValueMap& userInfo) {
    _spriteFrame.reset(spriteFrame);
    _delayUnits = delayUnits;
    // The caller may pass back this frame's own getUserInfo(), which needs no copy.
    if (&userInfo != &_userInfo)
        _userInfo = userInfo;
    return true;
}

// A step without a sprite frame is copied without one.
AnimationFrame* AnimationFrame::clone() const {
    return create(_spriteFrame ? _spriteFrame->clone() : nullptr, _delayUnits, _userInfo);
}

} // namespace gx
