/*
 * Declares two timed rotations, one to a fixed angle and one by a relative amount, each with a 2D
 * and a 3D form. An action is set up by one of the initWithDuration overloads, which the init
 * overloads merely forward to, then bound by startWithTarget and driven by update. Both classes
 * carry a flag for the form in use next to angles held as Vec3, so one set of fields serves both
 * forms.
 */
#pragma once

#include "actions/ActionInterval.h"
#include "base/BindingAnnotations.h"
#include "math/Vec3.h"

namespace gx {

// Turns its target to an angle in degrees, the shorter way round. The 2D forms drive the
// rotation-skew pair, the Vec3 form the 3D rotation.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float dstAngle);
    static RotateTo* create(float duration, float dstAngleX, float dstAngleY);
    static RotateTo* create(float duration, const Vec3& dstAngle3D);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, float dstAngleX, float dstAngleY);
    bool initWithDuration(float duration, const Vec3& dstAngle3D);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(float duration, float dstAngleX, float dstAngleY) {
        return initWithDuration(duration, dstAngleX, dstAngleY);
    }
    bool init(float duration, const Vec3& dstAngle3D) { return initWithDuration(duration, dstAngle3D); }

    RotateTo* clone() const override;
    // Always null, because a destination alone does not say which angle to go back to. Callers
    // must test the result before using it.
    RotateTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    bool _is3D = false;
    Vec3 _dstAngle;
    Vec3 _startAngle;
    Vec3 _diffAngle;
};

// Turns its target by an angle in degrees, from wherever it is at start.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaAngle);
    static RotateBy* create(float duration, float deltaAngleX, float deltaAngleY);
    static RotateBy* create(float duration, const Vec3& deltaAngle3D);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, float deltaAngleX, float deltaAngleY);
    bool initWithDuration(float duration, const Vec3& deltaAngle3D);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(float duration, float deltaAngleX, float deltaAngleY) {
        return initWithDuration(duration, deltaAngleX, deltaAngleY);
    }
    bool init(float duration, const Vec3& deltaAngle3D) { return initWithDuration(duration, deltaAngle3D); }

    RotateBy* clone() const override;
    // Unlike RotateTo, this action can be reversed, since a relative turn is fully described by
    // its delta.
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    // Tells which form the angles below belong to; the 2D form has only an x and a y angle to keep
    // in them.
    bool _is3D = false;
    Vec3 _deltaAngle;
    Vec3 _startAngle;
};

} // namespace gx
