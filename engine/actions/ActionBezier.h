#pragma once

#include "actions/ActionInterval.h"
#include "math/Vec2.h"

namespace gx {

// A cubic Bezier path: the end position and the two control points.
struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint1;
    Vec2 controlPoint2;
};

// Moves its target along a cubic Bezier curve whose points are relative to the start.
// Stacks like the moves do.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    bool initWithDuration(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config) { return initWithDuration(duration, config); }

    BezierBy* clone() const override;
    BezierBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    BezierConfig _config;
    Vec2 _startPosition;
    Vec2 _previousPosition;
};

// The same curve through absolute points.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    bool initWithDuration(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config) { return initWithDuration(duration, config); }

    BezierTo* clone() const override;
    BezierTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

private:
    BezierConfig _toConfig;
};

} // namespace gx
