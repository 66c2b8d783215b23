#pragma once

#include "actions/Action.h"
#include "base/BindingAnnotations.h"

namespace gx {

// Turns the per-frame steps into a progress from 0 to 1 over its duration. The first
// step of a run shows the start (its frame's delta time is dropped); the step whose
// elapsed time reaches the duration shows the end and finishes the action.
class ActionInterval : public FiniteTimeAction {
public:
    // Any duration is taken as given; 0 finishes at the first step.
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration);
    float getElapsed() const { return _elapsed; }
    // The grid and tile effects with an amplitude answer their own; for the rest it
    // changes nothing.
    virtual void setAmplitudeRate(float) {}
    virtual float getAmplitudeRate() const { return 0.0f; }

    bool isDone() const override { return _done; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    ActionInterval* clone() const override { return nullptr; }
    // Left as a finite-time action: a reversed reverse-time may be an instant one.

protected:
    ActionInterval() = default;

    float _elapsed = 0.0f;
    bool _firstTick = true;
    bool _done = false;
};

// Does nothing and is done from the start: the second place of a sequence or spawn
// built from a single action.
class ExtraAction : public FiniteTimeAction {
public:
    static ExtraAction* create();
    bool init() { return true; }

    ExtraAction* clone() const override;
    ExtraAction* reverse() const override;
    void step(float) override {}
    void update(float) override {}
};

// A pause of the given length.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run") bool init(float duration) {
        return initWithDuration(duration);
    }

    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float) override {}
};

} // namespace gx
