#pragma once

#include <functional>

#include "actions/ActionInterval.h"

namespace gx {

// Ramps a value from one number to another and hands each step's value to a callback;
// the target node is not touched.
class ActionFloat : public ActionInterval {
public:
    using ActionFloatCallback = std::function<void(float value)>;

    static ActionFloat* create(float duration, float from, float to, ActionFloatCallback callback);
    bool initWithDuration(float duration, float from, float to, ActionFloatCallback callback);

    ActionFloat* clone() const override;
    // The same ramp from the end value to the start value.
    ActionFloat* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _from = 0.0f;
    float _to = 0.0f;
    float _delta = 0.0f;
    ActionFloatCallback _callback;
};

} // namespace gx
