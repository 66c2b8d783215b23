#pragma once

#include "base/BindingAnnotations.h"
#include "base/Clonable.h"
#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Value.h"

namespace gx {

class SpriteFrame;

// One step of a frame animation: a sprite frame shown for a number of delay units, with
// user info handed to whoever plays it.
class AnimationFrame : public Ref, public Clonable {
public:
    static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

    GX_SCRIPT_SAFE("replaces the frame (held), its delay and information")
    bool initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

    SpriteFrame* getSpriteFrame() const { return _spriteFrame.get(); }
    void setSpriteFrame(SpriteFrame* frame) { _spriteFrame.reset(frame); }
    float getDelayUnits() const { return _delayUnits; }
    void setDelayUnits(float delayUnits) { _delayUnits = delayUnits; }
    const ValueMap& getUserInfo() const { return _userInfo; }
    void setUserInfo(const ValueMap& userInfo) { _userInfo = userInfo; }

    // Has a sprite frame of its own.
    AnimationFrame* clone() const override;

private:
    RefPtr<SpriteFrame> _spriteFrame;
    float _delayUnits = 0.0f;
    ValueMap _userInfo;
};

} // namespace gx
