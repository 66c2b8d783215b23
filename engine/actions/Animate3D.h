#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "3d/Animation3D.h"
#include "actions/ActionInterval.h"
#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "base/TrackedRef.h"
#include "base/Value.h"

namespace gx {

class Bone3D;
class Sprite3D;
class EventCustom;
class Skeleton3D;

// What a "GXAnimate3DDisplayedNotification" event's user data points to.
struct Animate3DDisplayedEventInfo {
    int frame = 0;
    Node* target = nullptr;
    const ValueMap* userInfo = nullptr;
};

// Plays an animation, or a time range of one, on the bones of a 3D sprite. A second
// action started on a target cross-fades from the first over the transition time; key
// frames with user data post "GXAnimate3DDisplayedNotification" as they are passed.
class Animate3D : public ActionInterval {
public:
    enum State { FADE_IN = 0, FADE_OUT = 1, RUNNING = 2 };
    enum Quality { NONE = 0, LOW = 1, HIGH = 2 };

    static Animate3D* create(Animation3D* animation);
    static Animate3D* create(Animation3D* animation, float fromTime, float duration);
    static Animate3D* createWithFrames(Animation3D* animation, int startFrame, int endFrame,
                                       float frameRate = 30.0f);

    Animate3D();
    ~Animate3D() override;

    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(Animation3D* animation);
    bool init(Animation3D* animation, float fromTime, float duration);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithFrames(Animation3D* animation, int startFrame, int endFrame, float frameRate);

    void setKeyFrameUserInfo(int keyFrame, const ValueMap& userInfo);

    // Negative plays backwards; the duration follows.
    float getSpeed() const { return _playReverse ? -_speed : _speed; }
    void setSpeed(float speed);
    float getWeight() const { return _weight; }
    void setWeight(float weight);
    int getQuality() const { return _quality; }
    // HIGH and LOW choose the evaluation rules; other values keep them, NONE samples nothing.
    void setQuality(int quality);
    float getOriginInterval() const { return _originInterval; }
    void setOriginInterval(float interval) { _originInterval = interval; }
    State getState() const { return _state; }
    Animation3D* getAnimation() const { return _animation.get(); }
    // The normalised time of the last update.
    float getLastTime() const { return _lastTime; }

    // Takes this action out of the per-target running and fade maps.
    void removeFromMap();

    static float getTransitionTime();
    // Negative values are ignored.
    static void setTransitionTime(float transitionTime);

    Animate3D* clone() const override;
    Animate3D* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    // For subclasses that pose the bones themselves instead of through update.
    void setLastTime(float t) { _lastTime = t; }

private:
    // Maps the animation's curves onto the bones of the skeleton (none without one).
    void bindBones(Skeleton3D* skeleton);
    // Whether the bones bound are those of the skeleton as it is now.
    bool isBoundTo(Skeleton3D* skeleton) const;
    void sampleBones(float t);
    void postKeyFrames(float t, float previous);

    // The id of the target this action is listed under in the per-target maps; 0 when none.
    // An id, not an address: a node made later at a freed target's address is another target.
    std::uint64_t _listedTarget = 0;
    State _state = RUNNING;
    RefPtr<Animation3D> _animation;
    float _speed = 1.0f;
    float _weight = 1.0f;
    float _startFraction = 0.0f;
    float _lengthFraction = 1.0f;
    bool _playReverse = false;
    float _fadeTime = 0.0f;
    float _lastTime = 0.0f;
    // The previous update's time, kept through the switch to a fade-out (which zeroes
    // _lastTime to hold the fade back one update), so key frames already passed are not
    // posted again.
    float _previousUpdateTime = 0.0f;
    float _originInterval = 0.0f;
    float _frameRate = 30.0f;
    CurveEvaluation _translationEvaluation = CurveEvaluation::LINEAR;
    CurveEvaluation _rotationEvaluation = CurveEvaluation::QUATERNION_SLERP;
    CurveEvaluation _scaleEvaluation = CurveEvaluation::LINEAR;
    int _quality = HIGH;
    // Bound per target skeleton; a flat array, walked every update. Nothing is held: the
    // bones are used only while the target's skeleton is still the one bound (by address and
    // id) and its bone list has not changed, so an action kept after it stopped, however it
    // was taken off the node, keeps no model alive.
    TrackedRef<Skeleton3D> _boundSkeleton;
    std::uint64_t _boundBoneListSerial = 0;
    std::vector<std::pair<Bone3D*, const Animation3D::BoneCurves*>> _boneCurves;
    // The key interval each bone's translation, rotation and scale curve used last.
    std::vector<int> _keyHints;
    // Each bone's translation, rotation and scale of the update being made.
    std::vector<float> _samples;
    std::unordered_map<int, ValueMap> _keyFrameUserInfos;
    std::unordered_map<int, std::unique_ptr<EventCustom>> _keyFrameEvents;
    std::unordered_map<int, Animate3DDisplayedEventInfo> _displayedEventInfos;
};

} // namespace gx
