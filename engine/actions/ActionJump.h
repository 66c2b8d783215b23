#pragma once

#include "actions/ActionInterval.h"
#include "base/BindingAnnotations.h"
#include "math/Vec2.h"

namespace gx {

// Moves its target by a delta in a number of parabolic hops of the given height; the node
// lands at the end of every 1/jumps of the progress. Stacks like the moves do.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& position, float height, int jumps);
    // False, with a log line, when jumps is below 0.
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, const Vec2& position, float height, int jumps);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(float duration, const Vec2& position, float height, int jumps) {
        return initWithDuration(duration, position, height, jumps);
    }

    JumpBy* clone() const override;
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 _startPosition;
    Vec2 _delta;
    float _height = 0.0f;
    int _jumps = 0;
    Vec2 _previousPosition;
};

// Jumps to a position, from wherever the target is at start.
class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, const Vec2& position, float height, int jumps);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(float duration, const Vec2& position, float height, int jumps) {
        return initWithDuration(duration, position, height, jumps);
    }

    JumpTo* clone() const override;
    JumpTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

private:
    Vec2 _endPosition;
};

} // namespace gx
