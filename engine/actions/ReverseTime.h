#pragma once

#include "actions/ActionInterval.h"
#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"

namespace gx {

// Plays a copy of an action backwards: its progress runs from 1 to 0.
class ReverseTime : public ActionInterval {
public:
    // Holds a clone of the action.
    static ReverseTime* create(FiniteTimeAction* action);
    // Null, the action held already, or one that is this action or holds it, is refused with
    // a log line, and false.
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithAction(FiniteTimeAction* action);

    ReverseTime* clone() const override;
    FiniteTimeAction* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    void listHolds(std::vector<const Ref*>& holds) const override;

private:
    RefPtr<FiniteTimeAction> _other;
};

} // namespace gx
