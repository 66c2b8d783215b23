#include "game/fx/FxEffect.h"

#include "game/fx/EffectArchetype.h"
#include "game/fx/EmptyLayer.h"

#include "2d/CalloutHold.h"

namespace gx {
namespace fx {

void FxEffect::play() {
    _elapsed = static_cast<float>(_startFrame) / 30.0f;
    _loopsDone = 1;
    _currentFrame = 0;
    _nextFrame = -1;
    if (_archetype == nullptr) {
        // Scripts waiting for the end go on: it is reported at the next update.
        _emptyEndDue = true;
        if (!_updateScheduled) {
            _updateScheduled = true;
            scheduleUpdate();
        }
        return;
    }
    if (!_playing) {
        _playing = true;
        if (!_updateScheduled) {
            _updateScheduled = true;
            scheduleUpdate();
        }
    }
    if (_root != nullptr)
        _root->restart();
}

void FxEffect::setStartFrame(int frame) {
    _startFrame = frame;
    if (_playing)
        _elapsed = static_cast<float>(frame) / 30.0f;
}

void FxEffect::setLoopCount(int count) {
    _loopCount = count;
}

void FxEffect::insertCallBack(int frame, const Callback& callback) {
    _keyFrameCallbacks[frame] = callback;
}

void FxEffect::setEndCallBack(const Callback& callback) {
    _endCallback = callback;
}

void FxEffect::setShakeCallBack(const ShakeCallback& callback) {
    _shakeCallback = callback;
}

void FxEffect::onEnter() {
    Node::onEnter();
    if ((_playing || _emptyEndDue) && !_updateScheduled) {
        _updateScheduled = true;
        scheduleUpdate();
    }
}

void FxEffect::onExit() {
    Node::onExit();
    if (_updateScheduled) {
        _updateScheduled = false;
        unscheduleUpdate();
    }
}

void FxEffect::update(float dt) {
    // The script's update handler and the callbacks may remove the node from the scene,
    // dropping the last reference: it lives until the update is over (to the frame's end when
    // that was the last).
    const CalloutHold keep(this);
    if (_archetype == nullptr) {
        if (_emptyEndDue) {
            _emptyEndDue = false;
            _updateScheduled = false;
            unscheduleUpdate();
            if (_endCallback) {
                // A copy: the callback may replace itself.
                const Callback callback = _endCallback;
                callback();
            }
        }
        return;
    }
    Node::update(dt);
    const float frameValue = _elapsed * 30.0f;
    // Past the last key frame is found in floating point: a step of any length (a script's
    // time scale makes one infinite) ends the loop instead of overflowing an int.
    const double frames = frameValue;
    const bool pastEnd = !(frames < static_cast<double>(_archetype->maxKeyFrame) + 1.0);
    _currentFrame = !pastEnd && frames > 0.0 ? static_cast<int>(frames) : 0;
    _elapsed += dt;

    if (pastEnd) {
        if (_loopCount < 1 || _loopsDone < _loopCount) {
            _elapsed = 0.0f;
            _currentFrame = 0;
            _nextFrame = -1;
            if (_root != nullptr)
                _root->restart();
            ++_loopsDone;
        } else {
            _playing = false;
            _updateScheduled = false;
            unscheduleUpdate();
            _elapsed = 0.0f;
            _currentFrame = 0;
            _nextFrame = -1;
            if (_endCallback) {
                const Callback callback = _endCallback;
                callback();
            }
        }
    }

    if (_root != nullptr && _nextFrame < _currentFrame) {
        int walked = 0;
        // The loop reads the stored frames again after each callback, which may change them.
        for (int frame = _nextFrame; frame < _currentFrame; frame = _nextFrame) {
            const auto found = _keyFrameCallbacks.find(frame);
            if (found != _keyFrameCallbacks.end() && found->second) {
                // A copy: the callback may replace itself.
                const Callback callback = found->second;
                callback();
            }
            _nextFrame = frame + 1;
            ++walked;
        }
        if (_root != nullptr) {
            _root->updateFrames(_nextFrame, _nextFrame - walked);
            _root->flushVisibleTime();
        }
    }

    if (_shakeCallback) {
        float shake = 0.0f;
        const auto& track = _archetype->shakeTrack;
        const auto before = track.find(_currentFrame - 1);
        if (before != track.end())
            shake = before->second;
        const auto at = track.find(_currentFrame);
        if (at != track.end())
            shake += (frameValue - static_cast<float>(_currentFrame)) * (at->second - shake);
        if (shake != _lastShake) {
            _lastShake = shake;
            const ShakeCallback callback = _shakeCallback;
            callback(shake * _archetype->shakeStrength);
        }
    }
}

} // namespace fx
} // namespace gx
