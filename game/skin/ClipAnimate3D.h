#pragma once

#include <functional>
#include <vector>

#include "actions/Animate3D.h"
#include "math/Mat4.h"

class SkinAnimation3D;
class SkinModelSprite;

// The 3D animation action with which a skinned model plays its clips. Its owner drives it
// every frame with advance rather than through the action manager. On top of the base it
// switches clips with an optional blend from the pose at the switch, loops carrying the
// time played past the end, reports ended clips to the owner and, unless its quality is
// HIGH, poses the skeleton from the clip's baked frames (from the curves, interpolated, for
// a skeleton the clip has no frames for). Main thread.
class ClipAnimate3D : public gx::Animate3D {
public:
    // Autoreleased; the owner becomes the target at once.
    static ClipAnimate3D* create(SkinModelSprite* owner);

    explicit ClipAnimate3D(SkinModelSprite* owner);
    ~ClipAnimate3D() override;

    // The same clip goes on where it is; another starts at the next advance, blended from
    // the current pose over blendTime seconds (never for the first clip).
    void playAnimation(SkinAnimation3D* clip, float blendTime);
    // dt is the owner's scaled frame time, extra a pending time of its own.
    void advance(float dt, float extra);
    void update(float t) override;

    void setLoop(bool loop) { _loop = loop; }
    bool isLoop() const { return _loop; }
    void restart();
    void stopPlaying();
    bool isPlaying() const { return _playing; }
    // The blend of the clip last asked for; 0 once it is over or when there was none.
    float getBlendTime() const { return _blendTime; }

    // What the owner does when advance finds the clip ended.
    void setClipEndCallback(std::function<void()> callback) { _clipEnd = std::move(callback); }

private:
    void captureBlendSource(gx::Node* target);
    void reportClipEnd();

    std::vector<gx::Mat4> _capturedPose;
    float _blendProgress = 0.0f;
    float _blendTime = 0.0f;
    bool _loop = true;
    bool _restartPending = false;
    bool _playing = false;
    bool _poseCaptured = false;
    SkinModelSprite* _owner;          // owns this action
    SkinAnimation3D* _clip = nullptr; // the base holds it
    std::function<void()> _clipEnd;
};
