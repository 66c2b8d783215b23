#pragma once

#include "actions/ActionInterval.h"
#include "base/BindingAnnotations.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

namespace gx {

// Moves its target by a delta. Moves stack: each update carries over what anything else
// moved the node since the previous one, so several can run on one node at once.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& deltaPosition);
    static MoveBy* create(float duration, const Vec3& deltaPosition);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, const Vec2& deltaPosition);
    bool initWithDuration(float duration, const Vec3& deltaPosition);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(float duration, const Vec3& deltaPosition) { return initWithDuration(duration, deltaPosition); }

    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec3 _positionDelta;
    Vec3 _startPosition;
    Vec3 _previousPosition;
};

// Moves its target to a position, from wherever it is at start.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    static MoveTo* create(float duration, const Vec3& position);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, const Vec2& position);
    bool initWithDuration(float duration, const Vec3& position);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(float duration, const Vec3& position) { return initWithDuration(duration, position); }

    MoveTo* clone() const override;
    MoveTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

private:
    Vec3 _endPosition;
};

} // namespace gx
