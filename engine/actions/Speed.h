#pragma once

#include "actions/Action.h"
#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"

namespace gx {

class ActionInterval;

// Steps an interval action with the frame's time multiplied by a factor. With 0 the
// inner action stands still; a negative factor runs its time back and it never ends.
class Speed : public Action {
public:
    static Speed* create(ActionInterval* action, float speed);
    // Null, or an action that is this one or holds it, is refused with a log line, and false.
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithAction(ActionInterval* action, float speed);
    ~Speed() override;

    float getSpeed() const { return _speed; }
    void setSpeed(float speed) { _speed = speed; }
    ActionInterval* getInnerAction() const;
    // A running speed starts the new action on its target. Null, or an action that holds
    // this one, is refused with a log line, and false.
    bool setInnerAction(GX_NOT_NULL ActionInterval* action);

    Speed* clone() const override;
    Speed* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;

protected:
    void listHolds(std::vector<const Ref*>& holds) const override;

private:
    float _speed = 0.0f;
    RefPtr<ActionInterval> _innerAction;
};

} // namespace gx
