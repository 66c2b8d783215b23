#pragma once

#include "actions/ActionInterval.h"
#include "actions/PointArray.h"
#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "math/Vec2.h"

namespace gx {

// Moves its target through absolute control points along a cardinal spline of the given
// tension. Moves that others give the node meanwhile stay in effect, stacked on the path.
class CardinalSplineTo : public ActionInterval {
public:
    static CardinalSplineTo* create(float duration, PointArray* points, float tension);
    // False for a null or empty array.
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, PointArray* points, float tension);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(float duration, PointArray* points, float tension) {
        return initWithDuration(duration, points, tension);
    }

    PointArray* getPoints() const { return _points.get(); }
    // False, with a log line, for an empty array, which create refuses too; the points stay.
    bool setPoints(GX_NOT_NULL PointArray* points);

    CardinalSplineTo* clone() const override;
    CardinalSplineTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    GX_SCRIPT_REFUSED("the action manager's own step; run the action with node:runAction(action)")
    virtual void updatePosition(const Vec2& newPos);

protected:
    RefPtr<PointArray> _points;
    float _deltaT = 0.0f;
    float _tension = 0.0f;
    Vec2 _previousPosition;
    Vec2 _accumulatedDiff;
};

// The same through points relative to where the target is at start.
class CardinalSplineBy : public CardinalSplineTo {
public:
    static CardinalSplineBy* create(float duration, PointArray* points, float tension);

    CardinalSplineBy* clone() const override;
    CardinalSplineBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void updatePosition(const Vec2& newPos) override;

protected:
    // The relative path walked back: the reversed, negated steps between the points.
    static PointArray* reversedPath(const PointArray* points);

    Vec2 _startPosition;
};

// A cardinal spline of tension 0.5 through absolute points.
class CatmullRomTo : public CardinalSplineTo {
public:
    static CatmullRomTo* create(float duration, PointArray* points);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, PointArray* points) {
        return CardinalSplineTo::initWithDuration(duration, points, 0.5f);
    }
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(float duration, PointArray* points) { return initWithDuration(duration, points); }

    CatmullRomTo* clone() const override;
    CatmullRomTo* reverse() const override;
};

// A cardinal spline of tension 0.5 through relative points.
class CatmullRomBy : public CardinalSplineBy {
public:
    static CatmullRomBy* create(float duration, PointArray* points);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, PointArray* points) {
        return CardinalSplineTo::initWithDuration(duration, points, 0.5f);
    }
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(float duration, PointArray* points) { return initWithDuration(duration, points); }

    CatmullRomBy* clone() const override;
    CatmullRomBy* reverse() const override;
};

} // namespace gx
