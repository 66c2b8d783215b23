#pragma once

#include "actions/ActionInterval.h"
#include "base/RefPtr.h"

namespace gx {

// Runs an action on another node than the one it was started on.
class TargetedAction : public ActionInterval {
public:
    // Null when the action is null.
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    // Null, or a target or action that is this action or holds it, is refused with a log
    // line, and false.
    bool initWithTarget(Node* target, FiniteTimeAction* action);
    ~TargetedAction() override;

    Node* getForcedTarget() const;
    // As initWithTarget for the target.
    bool setForcedTarget(Node* forcedTarget);

    TargetedAction* clone() const override;
    // Null when the held action cannot reverse.
    TargetedAction* reverse() const override;
    void startWithTarget(Node* target) override;
    // Stops the held action only.
    void stop() override;
    void update(float t) override;

protected:
    void listHolds(std::vector<const Ref*>& holds) const override;

private:
    RefPtr<FiniteTimeAction> _action;
    RefPtr<Node> _forcedTarget;
};

} // namespace gx
