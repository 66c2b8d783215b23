#pragma once

#include <initializer_list>

#include "actions/ActionInterval.h"
#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "base/Vector.h"

namespace gx {

// Two actions at the same time, as long as the longer; the shorter is padded with a
// delay so that it holds its end state. Longer lists nest to the left.
class Spawn : public ActionInterval {
public:
    static Spawn* create(FiniteTimeAction* one, FiniteTimeAction* two);
    // The list ends at its first null; one action is paired with an ExtraAction.
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const Vector<FiniteTimeAction*>& actions);

    // Null, or an action that is this one or holds it, is refused with a log line, and false.
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(const Vector<FiniteTimeAction*>& actions);

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    void listHolds(std::vector<const Ref*>& holds) const override;

private:
    // initWithTwoActions without the loop check, for a new spawn.
    bool takeTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);

    RefPtr<FiniteTimeAction> _one;
    RefPtr<FiniteTimeAction> _two;
};

} // namespace gx
