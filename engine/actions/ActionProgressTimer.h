#pragma once

#include "actions/ActionInterval.h"
#include "base/BindingAnnotations.h"

namespace gx {

// Moves a progress timer's percentage to a value, from wherever it stands at the start.
// A target that is not a progress timer is left alone, with a log line at the start.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percentage);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, float percentage);

    ProgressTo* clone() const override;
    // None: the start is only known when the action runs.
    ProgressTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _to = 0.0f;
    float _from = 0.0f;
};

// Moves a progress timer's percentage from one fixed value to another.
class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, float fromPercentage, float toPercentage);

    ProgressFromTo* clone() const override;
    // From the end value back to the start value.
    ProgressFromTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _to = 0.0f;
    float _from = 0.0f;
};

} // namespace gx
