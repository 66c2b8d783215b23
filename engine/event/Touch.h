#pragma once

#include "base/Ref.h"
#include "math/Vec2.h"

namespace gx {

// One platform touch. Positions are in the view's design units, origin top left.
class Touch : public Ref {
public:
    // Turns a point in view coordinates into GL coordinates (the Director's convertToGL).
    typedef Vec2 (*ViewToGLConverter)(const Vec2& point);

    Touch() = default;

    // The Director installs its conversion; until then points pass unchanged. Main thread.
    static void setViewToGLConverter(ViewToGLConverter converter);
    static Vec2 convertToGL(const Vec2& point);

    // The first update of a touch sets start, previous and current to the point.
    void setTouchInfo(int id, float x, float y);
    void setTouchInfo(int id, float x, float y, float force, float maxForce);

    int getID() const { return _id; }

    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    // getLocation minus getPreviousLocation, in GL coordinates.
    Vec2 getDelta() const;

    float getCurrentForce() const { return _curForce; }
    float getMaxForce() const { return _maxForce; }

private:
    int _id = 0;
    bool _startPointCaptured = false;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
    float _curForce = 0.0f;
    float _maxForce = 0.0f;
};

} // namespace gx
