#pragma once

#include "actions/ActionInterval.h"
#include "base/BindingAnnotations.h"
#include "math/Vec3.h"

namespace gx {

// Gives its target an extra view transform: the look-at matrix of an eye, a centre and an
// up vector, about the target's anchor point. The transform stays after the action ends.
class ActionCamera : public ActionInterval {
public:
    ActionCamera();

    // Each setter installs the new transform on the target at once, when there is one.
    void setEye(const Vec3& eye);
    void setEye(float x, float y, float z);
    const Vec3& getEye() const { return _eye; }
    void setCenter(const Vec3& center);
    const Vec3& getCenter() const { return _center; }
    void setUp(const Vec3& up);
    const Vec3& getUp() const { return _up; }

    ActionCamera* clone() const override;
    ActionInterval* reverse() const override;

protected:
    void updateTransform();

    Vec3 _center;
    Vec3 _eye;
    Vec3 _up;
};

// Moves the eye over a sphere about the centre: radius and angles in degrees, each with
// its change over the run. Radii are in units of FLT_EPSILON. A NaN radius or angle
// starts from where the eye is when the action starts.
class OrbitCamera : public ActionCamera {
public:
    static OrbitCamera* create(float duration, float radius, float deltaRadius, float angleZ,
                               float deltaAngleZ, float angleX, float deltaAngleX);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                          float angleX, float deltaAngleX);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ, float angleX,
              float deltaAngleX) {
        return initWithDuration(duration, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX);
    }

    // The eye's place relative to the centre: radius (in FLT_EPSILON units), zenith and
    // azimuth in radians.
    void sphericalRadius(float* newRadius, float* zenith, float* azimuth);

    OrbitCamera* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _radius = 0.0f;
    float _deltaRadius = 0.0f;
    float _angleZ = 0.0f;
    float _deltaAngleZ = 0.0f;
    float _angleX = 0.0f;
    float _deltaAngleX = 0.0f;
    float _radZ = 0.0f;
    float _radDeltaZ = 0.0f;
    float _radX = 0.0f;
    float _radDeltaX = 0.0f;
};

} // namespace gx
