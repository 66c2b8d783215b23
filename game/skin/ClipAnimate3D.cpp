#include "game/skin/ClipAnimate3D.h"

#include <algorithm>
#include <cmath>

#include "3d/Bone3D.h"
#include "3d/Skeleton3D.h"
#include "game/skin/SkinAnimation3D.h"
#include "game/skin/SkinModelSprite.h"

ClipAnimate3D* ClipAnimate3D::create(SkinModelSprite* owner) {
    auto* action = new ClipAnimate3D(owner);
    action->autorelease();
    return action;
}

ClipAnimate3D::ClipAnimate3D(SkinModelSprite* owner) : _owner(owner) {
    setTarget(owner);
}

ClipAnimate3D::~ClipAnimate3D() = default;

void ClipAnimate3D::playAnimation(SkinAnimation3D* clip, float blendTime) {
    _playing = true;
    if (clip == getAnimation())
        return;
    _blendProgress = 0.0f;
    // The first clip has no pose to blend from.
    _blendTime = getAnimation() != nullptr ? blendTime : 0.0f;
    init(clip);
    _clip = clip;
    _restartPending = true;
}

void ClipAnimate3D::advance(float dt, float extra) {
    if (!_playing)
        return;
    if (_restartPending) {
        _restartPending = false;
        if (_blendTime > 0.0f)
            captureBlendSource(getTarget());
        setTarget(nullptr);
        startWithTarget(_owner);
        step(0.0f);
        step(dt + extra);
        return;
    }
    if (isDone()) {
        if (_loop) {
            const float duration = getDuration();
            const float over = getElapsed() - duration;
            const float carry = over > duration ? std::fmod(over, duration) : over;
            startWithTarget(getTarget());
            step(0.0f);
            // The owner's extra time counts here too: a skip that meets a restart is kept.
            step(carry + dt + extra);
        }
        reportClipEnd();
        return;
    }
    step(dt + extra);
}

void ClipAnimate3D::reportClipEnd() {
    if (_clipEnd) {
        // The owner may start another clip or drop its callback from inside.
        const std::function<void()> callback = _clipEnd;
        callback();
    }
}

void ClipAnimate3D::captureBlendSource(gx::Node* target) {
    auto* sprite = dynamic_cast<gx::Sprite3D*>(target);
    gx::Skeleton3D* skeleton = sprite ? sprite->getSkeleton() : nullptr;
    if (skeleton == nullptr)
        return;
    const int count = static_cast<int>(skeleton->getBoneCount());
    _capturedPose.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        _capturedPose[static_cast<size_t>(i)] = skeleton->getBoneByIndex(i)->getWorldMat();
    _poseCaptured = true;
}

void ClipAnimate3D::update(float t) {
    if (getQuality() == HIGH || getTarget() == nullptr) {
        Animate3D::update(t);
        return;
    }
    const float previous = getLastTime();
    setLastTime(t);
    // The target is the owner whenever there is one; the clip is the one playAnimation gave.
    SkinModelSprite* sprite = _owner;
    gx::Skeleton3D* skeleton = sprite->getSkeleton();
    SkinAnimation3D* clip = getAnimation() == _clip ? _clip : nullptr;
    if (skeleton == nullptr || clip == nullptr)
        return;
    const std::string& folder = sprite->getModelPath();
    clip->bakeFrames(folder, skeleton, t);
    const int count = static_cast<int>(skeleton->getBoneCount());
    // The frames were baked for the folder's skeleton when the record was made; a skeleton of
    // another bone count (the model changed under the same folder) samples the curves.
    const SkinClipData* record = clip->getClipData(folder);
    const gx::Mat4* pose = record != nullptr && record->boneCount == count
                               ? clip->getFrameMatrices(folder, getQuality() == LOW, t)
                               : nullptr;
    if (pose == nullptr) {
        // The curves the frames would have been baked from, evaluated as baking does, at any
        // quality: the base's NONE would sample nothing and leave the model in its last pose.
        const int quality = getQuality();
        setQuality(HIGH);
        Animate3D::update(t);
        setQuality(quality);
        return;
    }
    if (_blendTime > 0.0f && _poseCaptured) {
        _blendProgress += std::max(t - previous, 0.0f) * clip->getDuration() / _blendTime;
        if (_blendProgress > 1.0f) {
            _blendTime = 0.0f;
        } else if (_capturedPose.size() < static_cast<size_t>(count)) {
            return;
        } else {
            pose = blendFramesIntoTable(pose, _capturedPose.data(), count, _blendProgress,
                                        1.0f - _blendProgress);
        }
    }
    skeleton->setWorldMats(pose, count);
}

void ClipAnimate3D::restart() {
    if (getTarget() == nullptr)
        return;
    startWithTarget(getTarget());
    step(0.0f);
}

void ClipAnimate3D::stopPlaying() {
    _playing = false;
    _poseCaptured = false;
}
