/*
 * Flies a camera along two tracks, its position and the point it looks at, sampled in advance from
 * an animation file. Starting a flight fills both sample lists in step, so one index serves both.
 * While the node is in the scene, a per-frame update turns the elapsed time into a place between
 * samples, poses the camera and then advances the time. The playing flag gates that update; it is
 * set only after sampling and falls at the end of the path.
 */
#include "game/skin/AnimatedCamera.h"

#include <cmath>

#include "3d/Animation3D.h"
#include "3d/AnimationCurve.h"
#include "base/Log.h"
#include "base/RefPtr.h"

namespace {
constexpr float kTrackSamplesPerSecond = 30.0f;
// Longer paths would sample without end (and are no camera path anyway).
constexpr float kTrackLongestDuration = 600.0f;
// Closer than this to a sample, the camera sits on it instead of blending.
constexpr float kTrackSnap = 0.1f;
// Room for about 8 seconds of path at 30 samples a second; longer paths make the vectors grow.
constexpr std::size_t kTrackReserved = 250;
} // namespace

AnimatedCamera* AnimatedCamera::create() {
    return gx::createAutoreleased<AnimatedCamera>();
}

AnimatedCamera::AnimatedCamera() {
    _cameraPositions.reserve(kTrackReserved);
    _targetPositions.reserve(kTrackReserved);
}

void AnimatedCamera::playAnimation(const std::string& path) {
    // Stopping and emptying come first, so each early return below leaves the camera still and
    // without samples of the previous path. The duration and elapsed time keep their old values
    // then.
    _playing = false;
    _cameraPositions.clear();
    _targetPositions.clear();
    gx::Animation3D* animation = gx::Animation3D::create(path, "");
    if (animation == nullptr)
        return;
    gx::Animation3D::BoneCurves* camera = animation->getBoneCurveByName("Camera");
    gx::Animation3D::BoneCurves* target = animation->getBoneCurveByName("Target");
    if (camera == nullptr || target == nullptr || camera->translation == nullptr ||
        target->translation == nullptr) {
        gx::log("AnimatedCamera: %s has no \"Camera\" and \"Target\" translation tracks", path.c_str());
        return;
    }
    const float duration = animation->getDuration();
    if (duration == 0.0f)
        return;
    if (!std::isfinite(duration) || duration < 0.0f || duration > kTrackLongestDuration) {
        gx::log("AnimatedCamera: %s lasts %g s, not a camera path", path.c_str(),
                static_cast<double>(duration));
        return;
    }
    _duration = duration;
    // The curves run over 0..1, not seconds: a 2 s path steps by 1/60 and gets about 60 samples.
    // The end, t = 1, is not sampled, and a path shorter than 1/30 s still gets its first sample.
    const float step = 1.0f / (duration * kTrackSamplesPerSecond);
    for (float t = 0.0f; t < 1.0f; t += step) {
        gx::Vec3 position;
        gx::Vec3 look;
        camera->translation->evaluate(t, &position.x, gx::CurveEvaluation::LINEAR);
        target->translation->evaluate(t, &look.x, gx::CurveEvaluation::LINEAR);
        _cameraPositions.push_back(position);
        _targetPositions.push_back(look);
    }
    if (!_cameraPositions.empty() && !_targetPositions.empty()) {
        _elapsed = 0.0f;
        _playing = true;
    }
}

void AnimatedCamera::onEnter() {
    gx::Camera::onEnter();
    schedule(static_cast<gx::SEL_SCHEDULE>(&AnimatedCamera::updateTrack), 0.0f);
}

// Only the updates stop here: the playing flag and elapsed time stay, so a camera entering the
// scene again resumes its flight.
void AnimatedCamera::onExit() {
    gx::Camera::onExit();
    unschedule(static_cast<gx::SEL_SCHEDULE>(&AnimatedCamera::updateTrack));
}

void AnimatedCamera::updateTrack(float dt) {
    if (!_playing)
        return;
    const auto count = static_cast<float>(_cameraPositions.size());
    // A step back in time (a script's negative time scale) holds the first sample: the
    // samples' indices below are found from v.
    const float along = _elapsed / _duration * count;
    const float v = along >= 0.0f ? along : 0.0f;
    const float w = std::floor(v + 0.5f);
    const gx::Vec3 up(0.0f, 1.0f, 0.0f);
    // With 60 samples over 2 s, 0.51 s gives v = 15.3: 0.7 of sample 15 plus 0.3 of sample 16. A
    // whole v must not come this way, as floor and ceil would agree and both weights would be 0,
    // putting the camera at the origin.
    if (std::fabs(v - w) > kTrackSnap) {
        const float c = std::floor(v);
        const float b = std::ceil(v);
        // Nothing follows the last sample to blend with, so the flight ends slightly before its
        // duration and the camera keeps its last pose.
        if (b >= count) {
            _playing = false;
            return;
        }
        const auto from = static_cast<std::size_t>(c);
        const auto to = static_cast<std::size_t>(b);
        const float wc = b - v;
        const float wb = v - c;
        auto mix = [wc, wb](const gx::Vec3& p, const gx::Vec3& q) {
            return gx::Vec3(p.x * wc + q.x * wb, p.y * wc + q.y * wb, p.z * wc + q.z * wb);
        };
        setPosition3D(mix(_cameraPositions[from], _cameraPositions[to]));
        lookAt(mix(_targetPositions[from], _targetPositions[to]), up);
    } else {
        if (w >= count) {
            _playing = false;
            return;
        }
        const auto at = static_cast<std::size_t>(w);
        setPosition3D(_cameraPositions[at]);
        lookAt(_targetPositions[at], up);
    }
    // Advanced after posing, so the first update shows the very first sample.
    _elapsed += dt;
    if (_elapsed >= _duration)
        _playing = false;
}
