#pragma once

#include "actions/ActionInterval.h"
#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"

namespace gx {

// An action run a given number of times in a row. An inner action of no length is
// counted once per time at the first step, so such a repeat ends at once.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    // Null, or an action that is this one or holds it, is refused with a log line, and false.
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithAction(FiniteTimeAction* action, unsigned int times);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(FiniteTimeAction* action, unsigned int times) { return initWithAction(action, times); }

    FiniteTimeAction* getInnerAction() const { return _innerAction.get(); }
    // A running repeat starts the new action on its target. Null, or an action that holds
    // this repeat, is refused with a log line, and false.
    bool setInnerAction(GX_NOT_NULL FiniteTimeAction* action);

    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return _total == _times; }
    void update(float t) override;

protected:
    void listHolds(std::vector<const Ref*>& holds) const override;

private:
    // Share of the whole duration that one execution takes.
    float executionShare() const;

    unsigned int _times = 0;
    unsigned int _total = 0;
    // The progress at which the running execution ends.
    float _nextDelta = 0.0f;
    bool _actionInstant = false;
    RefPtr<FiniteTimeAction> _innerAction;
};

// An interval action run again and again; the time a step overshoots its end carries
// into the next run. Never done.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    // As Repeat::initWithAction.
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithAction(ActionInterval* action);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(ActionInterval* action) { return initWithAction(action); }

    ActionInterval* getInnerAction() const { return _innerAction.get(); }
    // As Repeat::setInnerAction.
    bool setInnerAction(GX_NOT_NULL ActionInterval* action);

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    void update(float) override {}

protected:
    void listHolds(std::vector<const Ref*>& holds) const override;

private:
    RefPtr<ActionInterval> _innerAction;
};

} // namespace gx
