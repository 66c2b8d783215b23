#pragma once

#include <string>
#include <vector>

#include "3d/Camera.h"
#include "math/Vec3.h"

// A camera flying along a path authored as a bone animation: the bone "Camera" carries the
// position, the bone "Target" the point looked at. The path is sampled about 30 times a
// second when the flight starts; each frame in the scene moves the camera between two
// samples (or onto one when close) until the end of the animation.
class AnimatedCamera : public gx::Camera {
public:
    static AnimatedCamera* create();

    AnimatedCamera();
    // Starts a flight, or leaves the camera stopped (logged) when the file has no usable path.
    void playAnimation(const std::string& path);
    void updateTrack(float dt);

    bool isPlaying() const { return _playing; }
    float getDuration() const { return _duration; }
    float getElapsed() const { return _elapsed; }
    const std::vector<gx::Vec3>& getCameraPositions() const { return _cameraPositions; }
    const std::vector<gx::Vec3>& getTargetPositions() const { return _targetPositions; }

    void onEnter() override;
    void onExit() override;

private:
    std::vector<gx::Vec3> _cameraPositions;
    std::vector<gx::Vec3> _targetPositions;
    float _duration = 0.0f;
    float _elapsed = 0.0f;
    bool _playing = false;
};
