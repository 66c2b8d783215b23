#pragma once

#include <initializer_list>

#include "actions/ActionInterval.h"
#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "base/Vector.h"

namespace gx {

// Two actions one after the other; longer lists nest to the left. The split is the
// progress at which the second takes over; the actions are started only when reached.
class Sequence : public ActionInterval {
public:
    static Sequence* create(FiniteTimeAction* one, FiniteTimeAction* two);
    // The list ends at its first null; one action is paired with an ExtraAction.
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const Vector<FiniteTimeAction*>& actions);

    // Null, or an action that is this one or holds it, is refused with a log line, and false.
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(const Vector<FiniteTimeAction*>& actions);

    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    // Ending in an instant action, the sequence is done only once that action ran.
    bool isDone() const override;
    void update(float t) override;

    // Index 0 or 1; null for any other.
    FiniteTimeAction* getAction(int index) const {
        return index == 0 || index == 1 ? _actions[index].get() : nullptr;
    }

protected:
    void listHolds(std::vector<const Ref*>& holds) const override;

private:
    // initWithTwoActions without the loop check, for a new sequence.
    bool takeTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);

    RefPtr<FiniteTimeAction> _actions[2];
    float _split = 0.0f;
    // The action updated last in this run; -1 before the first update.
    int _last = -1;
};

} // namespace gx
