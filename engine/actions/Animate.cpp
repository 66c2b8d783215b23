#include "actions/Animate.h"

#include <algorithm>
#include <cmath>

#include "2d/Animation.h"
#include "2d/Sprite.h"
#include "base/Log.h"
#include "director/Director.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"

namespace gx {

Animate* Animate::create(Animation* animation) {
    return createAutoreleased<Animate>(animation);
}

bool Animate::initWithAnimation(Animation* animation) {
    if (!animation) {
        log("Animate::initWithAnimation: argument Animation must be non-nullptr");
        return false;
    }
    const float singleDuration = animation->getDuration();
    ActionInterval::initWithDuration(singleDuration * static_cast<float>(animation->getLoops()));
    _nextFrame = 0;
    setAnimation(animation);
    _origFrame.reset(nullptr);
    _executedLoops = 0;

    return true;
}

void Animate::setAnimation(Animation* animation) {
    if (!animation) {
        log("Animate::setAnimation: the animation is null");
        return;
    }
    _animation.reset(animation);
    computeSplitTimes();
}

void Animate::computeSplitTimes() {
    const float singleDuration = _animation->getDuration();
    const float newUnitOfTimeValue = singleDuration / _animation->getTotalDelayUnits();
    float accumUnitsOfTime = 0.0f;
    _splitTimes.clear();
    _splitTimes.reserve(static_cast<size_t>(_animation->getFrames().size()));
    for (AnimationFrame* frame : _animation->getFrames()) {
        _splitTimes.push_back(accumUnitsOfTime * newUnitOfTimeValue / singleDuration);
        accumUnitsOfTime += frame->getDelayUnits();
    }
}

Animate* Animate::clone() const {
    return create(_animation->clone());
}

Animate* Animate::reverse() const {
    Vector<AnimationFrame*> frames;
    const Vector<AnimationFrame*>& original = _animation->getFrames();
    for (auto it = original.rbegin(); it != original.rend(); ++it) {
        if (!*it)
            break;
        frames.pushBack((*it)->clone());
    }
    Animation* reversed = Animation::create(frames, _animation->getDelayPerUnit(), _animation->getLoops());
    reversed->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(reversed);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* sprite = dynamic_cast<Sprite*>(target);
    _origFrame.reset(nullptr);
    if (!sprite) {
        // Frames go to sprites only: without a target the manager drops the action.
        log("Animate::startWithTarget: the target is not a sprite");
        _target = nullptr;
        return;
    }
    if (_animation->getRestoreOriginalFrame())
        _origFrame.reset(sprite->getSpriteFrame());
    _nextFrame = 0;
    _executedLoops = 0;
}

void Animate::stop() {
    if (auto* sprite = dynamic_cast<Sprite*>(_target); sprite && _animation->getRestoreOriginalFrame()) {
        const BlendFunc blend = sprite->getBlendFunc();
        sprite->setSpriteFrame(_origFrame.get());
        sprite->setBlendFunc(blend);
    }
    ActionInterval::stop();
}

void Animate::update(float t) {
    // Held across the frame notification: its listener may stop this action or drop it, switch
    // it to another animation (freeing this one and its frames), change the frames, or take the
    // sprite away.
    const RefPtr<Sprite> sprite(dynamic_cast<Sprite*>(_target));
    if (!sprite)
        return;
    const RefPtr<Animate> keep(this);
    const RefPtr<Animation> animation = _animation;
    if (t < 1.0f) {
        t *= static_cast<float>(animation->getLoops());
        // A whole number past the loops run so far starts the next loop from its first frame.
        const auto loopNumber = static_cast<unsigned int>(t);
        if (loopNumber > _executedLoops) {
            _nextFrame = 0;
            _executedLoops++;
        }
        t = std::fmod(t, 1.0f);
    }

    const Vector<AnimationFrame*>& frames = animation->getFrames();
    // Frames added to the animation since are not timed: they are not shown. Both counts are
    // read again after each notification, which may have changed either.
    for (int i = _nextFrame;
         i < static_cast<int>(std::min(static_cast<size_t>(frames.size()), _splitTimes.size())); i++) {
        if (_splitTimes[static_cast<size_t>(i)] > t)
            break;
        const RefPtr<AnimationFrame> frame(frames.at(i));
        const BlendFunc blend = sprite->getBlendFunc();
        _currFrameIndex = i;
        sprite->setSpriteFrame(frame->getSpriteFrame());
        sprite->setBlendFunc(blend);

        const ValueMap& dict = frame->getUserInfo();
        if (!dict.empty() && Director::exists()) {
            if (!_frameDisplayedEvent)
                _frameDisplayedEvent =
                    RefPtr<EventCustom>::adopt(new EventCustom("GXAnimationFrameDisplayedNotification"));
            _frameDisplayedEventInfo.target = _target;
            _frameDisplayedEventInfo.userInfo = &dict;
            _frameDisplayedEvent->setUserData(&_frameDisplayedEventInfo);
            _nextFrame = i + 1;
            const RefPtr<EventCustom> event = _frameDisplayedEvent;
            Director::getInstance()->getEventDispatcher()->dispatchEvent(event.get());
            // Stopped, or switched to another animation: the next update goes on from there.
            if (_target != sprite.get() || _animation.get() != animation.get())
                return;
        }
        _nextFrame = i + 1;
    }
}

} // namespace gx
