#pragma once

#include <string>

#include "actions/ActionInterval.h"
#include "base/BindingAnnotations.h"

namespace gx {

// What a target implements to be driven by an ActionTween: it receives each step's value
// for the key.
class ActionTweenDelegate {
public:
    virtual ~ActionTweenDelegate() {}
    virtual void applyTweenValue(float value, const std::string& key) = 0;
};

// Drives one named value of its target from a start value to an end value. The target must
// implement ActionTweenDelegate; on any other the action does nothing.
class ActionTween : public ActionInterval {
public:
    static ActionTween* create(float duration, const std::string& key, float from, float to);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, const std::string& key, float from, float to);

    ActionTween* clone() const override;
    // The same key from the end value back to the start value.
    ActionTween* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float dt) override;

protected:
    std::string _key;
    float _from = 0.0f;
    float _to = 0.0f;
    float _delta = 0.0f;
};

} // namespace gx
