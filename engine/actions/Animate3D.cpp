/*
 * Samples an animation's curves at the time each update is given and hands the results, with a
 * weight, to the target's bones. Three maps shared by the actions and keyed by target id record
 * which action runs, fades in or fades out there; a start consults them to turn two actions on one
 * target into a cross-fade, and updates move the weights until one is running and the other stops
 * itself. Curves are matched to bones by name at the start and again when the skeleton or its bone
 * list changes. Key frame events go out last, after the bones have their values.
 */
#include "actions/Animate3D.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "2d/Node.h"
#include "3d/Bone3D.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3D.h"
#include "base/Log.h"
#include "director/Director.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "renderer/Configuration.h"

namespace gx {

namespace {

// Main thread only; keyed by the target's id. The maps never own an action: stop, a start
// on another target and the destructor take it out.
float transitionTime = 0.1f;
using TargetMap = std::unordered_map<std::uint64_t, Animate3D*>;
// The map is allocated once and not destroyed at exit, so an action destroyed during static
// teardown can still take itself out of it. The two fade maps below work the same way.
TargetMap& runningAnimates() {
    static auto* map = new TargetMap();
    return *map;
}
TargetMap& fadeInAnimates() {
    static auto* map = new TargetMap();
    return *map;
}
TargetMap& fadeOutAnimates() {
    static auto* map = new TargetMap();
    return *map;
}

// Erases only the action's own entry: a later action may have taken the slot for the same target,
// and that listing must survive when the earlier one ends.
void eraseIf(TargetMap& map, std::uint64_t target, const Animate3D* action) {
    auto found = map.find(target);
    if (found != map.end() && found->second == action)
        map.erase(found);
}

Skeleton3D* skeletonOf(Node* target) {
    auto* sprite = dynamic_cast<Sprite3D*>(target);
    return sprite ? sprite->getSkeleton() : nullptr;
}

} // namespace

Animate3D* Animate3D::create(Animation3D* animation) {
    auto* action = new (std::nothrow) Animate3D();
    if (!action)
        return nullptr;
    action->init(animation);
    action->autorelease();
    return action;
}

Animate3D* Animate3D::create(Animation3D* animation, float fromTime, float duration) {
    auto* action = new (std::nothrow) Animate3D();
    if (!action)
        return nullptr;
    action->init(animation, fromTime, duration);
    action->autorelease();
    return action;
}

Animate3D* Animate3D::createWithFrames(Animation3D* animation, int startFrame, int endFrame,
                                       float frameRate) {
    auto* action = new (std::nothrow) Animate3D();
    if (!action)
        return nullptr;
    action->initWithFrames(animation, startFrame, endFrame, frameRate);
    action->autorelease();
    return action;
}

Animate3D::Animate3D() = default;

Animate3D::~Animate3D() {
    removeFromMap();
}

// A null animation is accepted and gives a zero duration. _originInterval keeps the length at
// normal speed, from which setSpeed works out the duration.
bool Animate3D::init(Animation3D* animation) {
    _animation = RefPtr<Animation3D>(animation);
    const float duration = animation ? animation->getDuration() : 0.0f;
    initWithDuration(duration);
    _originInterval = duration;
    setQuality(Configuration::getInstance()->getAnimate3DQuality());
    return true;
}

// Stores the range as shares of the whole animation, cut off at its end. For a 4 s animation,
// fromTime 1 and duration 5 leave min(3, 5) = 3 s: start fraction 0.25, length fraction 0.75.
bool Animate3D::init(Animation3D* animation, float fromTime, float duration) {
    const float full = animation ? animation->getDuration() : 0.0f;
    _startFraction = fromTime / full;
    const float length = std::min(full - fromTime, duration);
    _lengthFraction = length / full;
    initWithDuration(length);
    _originInterval = length;
    _animation = RefPtr<Animation3D>(animation);
    setQuality(Configuration::getInstance()->getAnimate3DQuality());
    return true;
}

// Turns frames into seconds: 30 to 75 at 30 frames a second start at 1 s and last 1.5 s. The rate
// is kept because postKeyFrames needs it to turn time back into frame numbers.
bool Animate3D::initWithFrames(Animation3D* animation, int startFrame, int endFrame, float frameRate) {
    _frameRate = frameRate;
    // In float: frame numbers from a script may be far apart enough to overflow an int.
    const float frames = static_cast<float>(endFrame) - static_cast<float>(startFrame);
    return init(animation, (1.0f / frameRate) * static_cast<float>(startFrame), (1.0f / frameRate) * frames);
}

void Animate3D::setKeyFrameUserInfo(int keyFrame, const ValueMap& userInfo) {
    _keyFrameUserInfos[keyFrame] = userInfo;
}

// Divides the unscaled interval, not the current duration, so repeated calls do not compound. With
// an interval of 3 s, a speed of -2 gives 1.5 s played backwards.
void Animate3D::setSpeed(float speed) {
    _speed = std::fabs(speed);
    _playReverse = speed < 0.0f;
    _duration = _originInterval / _speed;
}

void Animate3D::setWeight(float weight) {
    _weight = std::fabs(weight);
}

void Animate3D::setQuality(int quality) {
    if (quality == HIGH) {
        _translationEvaluation = CurveEvaluation::LINEAR;
        _rotationEvaluation = CurveEvaluation::QUATERNION_SLERP;
        _scaleEvaluation = CurveEvaluation::LINEAR;
    } else if (quality == LOW) {
        _translationEvaluation = CurveEvaluation::NEAREST;
        _rotationEvaluation = CurveEvaluation::NEAREST;
        _scaleEvaluation = CurveEvaluation::NEAREST;
    }
    _quality = quality;
}

// Tries all three maps, since another action's start can move this one from running to fading out.
// Clearing the id makes a second call do nothing.
void Animate3D::removeFromMap() {
    if (_listedTarget == 0)
        return;
    eraseIf(fadeInAnimates(), _listedTarget, this);
    eraseIf(fadeOutAnimates(), _listedTarget, this);
    eraseIf(runningAnimates(), _listedTarget, this);
    _listedTarget = 0;
}

float Animate3D::getTransitionTime() {
    return transitionTime;
}

void Animate3D::setTransitionTime(float time) {
    if (time >= 0.0f)
        transitionTime = time;
}

// create() sets up a run over the whole animation, so the range, the speed and the duration
// already scaled by it are written over that afterwards.
Animate3D* Animate3D::clone() const {
    Animate3D* copy = create(_animation.get());
    copy->_speed = _speed;
    copy->_weight = _weight;
    copy->_startFraction = _startFraction;
    copy->_lengthFraction = _lengthFraction;
    copy->_playReverse = _playReverse;
    copy->_duration = _duration;
    copy->_elapsed = _elapsed;
    copy->_originInterval = _originInterval;
    return copy;
}

// Only the direction flag flips; the curves and the played range stay as they are, and update
// mirrors the time.
Animate3D* Animate3D::reverse() const {
    Animate3D* copy = clone();
    copy->_playReverse = !_playReverse;
    return copy;
}

// The serial catches bones added to or removed from the same skeleton, after which the raw bone
// pointers in _boneCurves can no longer be relied on.
bool Animate3D::isBoundTo(Skeleton3D* skeleton) const {
    return _boundSkeleton.isSetTo(skeleton) &&
           (skeleton == nullptr || skeleton->getBoneListSerial() == _boundBoneListSerial);
}

// Curves naming a bone the skeleton lacks are left out, so the array can be shorter than the
// animation's curve list. The hints are sized from what was bound, three per bone, and start again
// at zero.
void Animate3D::bindBones(Skeleton3D* skeleton) {
    _boneCurves.clear();
    _boundSkeleton.reset(skeleton);
    _boundBoneListSerial = skeleton ? skeleton->getBoneListSerial() : 0;
    if (skeleton && _animation) {
        for (const auto& entry : _animation->getBoneCurves())
            if (Bone3D* bone = skeleton->getBoneByName(entry.first))
                _boneCurves.emplace_back(bone, entry.second);
    }
    _keyHints.assign(_boneCurves.size() * 3, 0);
}

void Animate3D::startWithTarget(Node* target) {
    // Bones are a model's: another node has none to move.
    if (target && !dynamic_cast<Sprite3D*>(target))
        log("Animate3D::startWithTarget: the target is not a Sprite3D; it is left alone");
    const std::uint64_t key = target ? target->_ID : 0;
    // Listed under another target still: that one's next action must not fade this one out.
    if (_listedTarget != key)
        removeFromMap();
    Skeleton3D* skeleton = skeletonOf(target);
    const bool rebind = !isBoundTo(skeleton);
    ActionInterval::startWithTarget(target);
    _previousUpdateTime = 0.0f;
    if (rebind)
        bindBones(skeleton);
    if (target == nullptr)
        return;
    _listedTarget = key;
    auto running = runningAnimates().find(key);
    if (running != runningAnimates().end()) {
        Animate3D* other = running->second;
        // Started again while still listed as running on this target: its state and weight stay,
        // and it does not fade against itself.
        if (other == this)
            return;
        if (transitionTime < 0.001f) {
            running->second = this;
            _state = RUNNING;
            _weight = 1.0f;
            return;
        }
        // The old action fades from full weight whatever it had. Until the new one has faded in,
        // the target has no entry in the running map.
        other->_state = FADE_OUT;
        other->_weight = 1.0f;
        other->_fadeTime = 0.0f;
        other->_lastTime = 0.0f;
        fadeOutAnimates()[key] = other;
        runningAnimates().erase(running);
        _state = FADE_IN;
        _weight = 0.0f;
        _fadeTime = 0.0f;
        _lastTime = 0.0f;
        fadeInAnimates()[key] = this;
        return;
    }
    fadeInAnimates().erase(key);
    runningAnimates()[key] = this;
    _state = RUNNING;
    _weight = 1.0f;
}

// Dropping the binding here makes the next start match the curves to bones afresh.
void Animate3D::stop() {
    removeFromMap();
    _boneCurves.clear();
    _boundSkeleton.reset();
    ActionInterval::stop();
}

void Animate3D::update(float t) {
    if (!_target)
        return;
    // Listeners may stop this action or remove the target while it is being updated.
    RefPtr<Animate3D> self(this);
    RefPtr<Node> target(_target);
    // A zero _lastTime marks the first update after the switch, which only records the time. Later
    // steps count in seconds: with a 2 s duration, going from t 0.10 to 0.12 adds 0.04 s, or 0.4
    // of weight for a 0.1 s transition.
    if (_state == FADE_IN && _lastTime > 0.0f) {
        _fadeTime += (t - _lastTime) * _duration;
        _weight = _fadeTime / transitionTime;
        if (_weight >= 1.0f) {
            _fadeTime = transitionTime;
            _weight = 1.0f;
            _state = RUNNING;
            // An action taken out of the maps during its fade has no target id left and must not
            // list itself again.
            if (_listedTarget != 0) {
                eraseIf(fadeInAnimates(), _listedTarget, this);
                runningAnimates()[_listedTarget] = this;
            }
        }
    } else if (_state == FADE_OUT && _lastTime > 0.0f) {
        _fadeTime += (t - _lastTime) * _duration;
        _weight = 1.0f - _fadeTime / transitionTime;
        if (_weight <= 0.0f) {
            _fadeTime = transitionTime;
            _weight = 0.0f;
            eraseIf(fadeOutAnimates(), _listedTarget, this);
            target->stopAction(this);
            return;
        }
    }
    // Both times are recorded before the return below, so key frames passed while the weight is
    // zero or the quality is NONE are skipped, not posted later in a burst.
    const float previous = _previousUpdateTime;
    _lastTime = t;
    _previousUpdateTime = t;
    if (_quality == NONE || _weight <= 0.0f)
        return;
    // A model (re)loaded while this runs replaces the skeleton, and a script may empty its
    // bone list: follow the bones there are now.
    Skeleton3D* skeleton = skeletonOf(target.get());
    if (!isBoundTo(skeleton))
        bindBones(skeleton);
    // Mirrors the time first, then maps it into the range: backwards, t 0.25 becomes 0.75, and
    // with start 0.25 and length 0.5 the sample is at 0.625.
    float now = _playReverse ? 1.0f - t : t;
    float before = _playReverse ? 1.0f - previous : previous;
    now = _startFraction + now * _lengthFraction;
    before = _startFraction + before * _lengthFraction;
    sampleBones(now);
    if (!_keyFrameUserInfos.empty())
        postKeyFrames(now, before);
}

void Animate3D::sampleBones(float t) {
    // Two passes: the curves first, whose bones are independent so their evaluations
    // overlap, while the bones (apart in memory) are fetched; then the bones get their
    // samples, each bone's states fetched a few bones ahead.
    const size_t count = _boneCurves.size();
    // Ten floats per bone: translation at 0, rotation at 3 and scale at 7, so the third bone's
    // block starts at 20.
    _samples.resize(count * 10);
    for (size_t i = 0; i < count; ++i) {
        _boneCurves[i].first->prefetchBone();
        const Animation3D::BoneCurves* curves = _boneCurves[i].second;
        float* sample = &_samples[i * 10];
        int* hints = &_keyHints[i * 3];
        if (curves->translation)
            curves->translation->evaluate(t, sample, _translationEvaluation, hints);
        if (curves->rotation)
            curves->rotation->evaluate(t, sample + 3, _rotationEvaluation, hints + 1);
        if (curves->scale)
            curves->scale->evaluate(t, sample + 7, _scaleEvaluation, hints + 2);
    }
    constexpr size_t kStatesAhead = 8;
    for (size_t i = 0; i < count; ++i) {
        if (i + kStatesAhead < count)
            _boneCurves[i + kStatesAhead].first->prefetchBlendStates();
        const Animation3D::BoneCurves* curves = _boneCurves[i].second;
        const float* sample = &_samples[i * 10];
        // A missing curve must be passed as null: its slots in _samples were not written in this
        // update and may hold old values.
        _boneCurves[i].first->setAnimationValue(curves->translation ? sample : nullptr,
                                                curves->rotation ? sample + 3 : nullptr,
                                                curves->scale ? sample + 7 : nullptr, this, _weight);
    }
}

void Animate3D::postKeyFrames(float t, float previous) {
    // Frames of the animation, whatever the speed or the played range.
    const float framesPerFraction = (_animation ? _animation->getDuration() : 0.0f) * _frameRate;
    const float current = t * framesPerFraction;
    const float before = previous * framesPerFraction;
    std::vector<int> passed;
    for (const auto& entry : _keyFrameUserInfos) {
        const float frame = static_cast<float>(entry.first);
        // The end just reached is left out and the one left behind counts, so a frame on the
        // border of two updates posts once. Over 60 frames, going from 0.15 to 0.2 covers frames 9
        // to 11; frame 12 waits for the next update.
        if (_playReverse ? (current <= frame && frame < before) : (before <= frame && frame < current))
            passed.push_back(entry.first);
    }
    if (passed.empty())
        return;
    // The map has no order, so the frames are sorted into the order playback meets them, highest
    // first when reversed.
    if (_playReverse)
        std::sort(passed.begin(), passed.end(), [](int a, int b) { return a > b; });
    else
        std::sort(passed.begin(), passed.end());
    // Events are all prepared before the first is sent, so a listener that sets key frame info
    // does not disturb a walk over the map. The pointers stay valid because unordered_map elements
    // do not move when it grows.
    std::vector<EventCustom*> events;
    for (int frame : passed) {
        std::unique_ptr<EventCustom>& event = _keyFrameEvents[frame];
        if (!event)
            event = std::make_unique<EventCustom>("GXAnimate3DDisplayedNotification");
        Animate3DDisplayedEventInfo& info = _displayedEventInfos[frame];
        info.frame = frame;
        info.target = _target;
        info.userInfo = &_keyFrameUserInfos[frame];
        event->setUserData(&info);
        events.push_back(event.get());
    }
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    for (EventCustom* event : events)
        dispatcher->dispatchEvent(event);
}

} // namespace gx
