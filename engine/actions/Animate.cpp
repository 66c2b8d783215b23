#include "actions/Animate.h"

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

    const float newUnitOfTimeValue = singleDuration / animation->getTotalDelayUnits();
    float accumUnitsOfTime = 0.0f;
    _splitTimes.clear();
    _splitTimes.reserve(static_cast<size_t>(animation->getFrames().size()));
    for (AnimationFrame* frame : animation->getFrames()) {
        _splitTimes.push_back(accumUnitsOfTime * newUnitOfTimeValue / singleDuration);
        accumUnitsOfTime += frame->getDelayUnits();
    }
    return true;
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
    auto* sprite = static_cast<Sprite*>(target);
    _origFrame.reset(nullptr);
    if (_animation->getRestoreOriginalFrame())
        _origFrame.reset(sprite->getSpriteFrame());
    _nextFrame = 0;
    _executedLoops = 0;
}

void Animate::stop() {
    if (_animation->getRestoreOriginalFrame() && _target) {
        auto* sprite = static_cast<Sprite*>(_target);
        const BlendFunc blend = sprite->getBlendFunc();
        sprite->setSpriteFrame(_origFrame.get());
        sprite->setBlendFunc(blend);
    }
    ActionInterval::stop();
}

void Animate::update(float t) {
    if (!_target)
        return;
    if (t < 1.0f) {
        t *= static_cast<float>(_animation->getLoops());
        // A whole number past the loops run so far starts the next loop from its first frame.
        const auto loopNumber = static_cast<unsigned int>(t);
        if (loopNumber > _executedLoops) {
            _nextFrame = 0;
            _executedLoops++;
        }
        t = std::fmod(t, 1.0f);
    }

    const Vector<AnimationFrame*>& frames = _animation->getFrames();
    const auto numberOfFrames = static_cast<int>(frames.size());
    auto* sprite = static_cast<Sprite*>(_target);
    for (int i = _nextFrame; i < numberOfFrames; i++) {
        if (_splitTimes[static_cast<size_t>(i)] > t)
            break;
        AnimationFrame* frame = frames.at(i);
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
            Director::getInstance()->getEventDispatcher()->dispatchEvent(_frameDisplayedEvent.get());
        }
        _nextFrame = i + 1;
    }
}

} // namespace gx
