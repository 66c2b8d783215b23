#pragma once

#include <vector>

#include "2d/Animation.h"
#include "actions/ActionInterval.h"
#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "base/Value.h"
#include "event/EventCustom.h"

namespace gx {

// What a "GXAnimationFrameDisplayedNotification" event points to; valid during dispatch.
struct AnimationFrameDisplayedEventInfo {
    Node* target = nullptr;
    const ValueMap* userInfo = nullptr;
};

// Plays a frame animation on a sprite; run on another kind of node it logs and is dropped.
// Frames whose user info is not empty announce
// themselves with a custom event each time they are shown.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    // False, with a log line, for a null animation.
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithAnimation(Animation* animation);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(Animation* animation) { return initWithAnimation(animation); }

    Animation* getAnimation() const { return _animation.get(); }
    // Null is refused with a log line; the frame times are taken from the new animation.
    void setAnimation(GX_NOT_NULL Animation* animation);
    int getCurrentFrameIndex() const { return _currFrameIndex; }

    Animate* clone() const override;
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    void computeSplitTimes();

    // Where each frame starts, as a share of one loop.
    std::vector<float> _splitTimes;
    int _nextFrame = 0;
    RefPtr<SpriteFrame> _origFrame;
    int _currFrameIndex = 0;
    unsigned int _executedLoops = 0;
    RefPtr<Animation> _animation;
    RefPtr<EventCustom> _frameDisplayedEvent;
    AnimationFrameDisplayedEventInfo _frameDisplayedEventInfo;
};

} // namespace gx
