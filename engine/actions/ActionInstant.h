#pragma once

#include <functional>

#include "actions/Action.h"
#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "math/Vec2.h"

namespace gx {

// An action of no length: its whole work happens in one update. Alone it finishes at
// its first step; in a sequence it marks the moment its work happens.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return _done; }
    void step(float dt) override;
    // Marks the action done; every kind then does its work, whatever the progress.
    void update(float t) override;

    ActionInstant* clone() const override { return nullptr; }
    ActionInstant* reverse() const override { return nullptr; }

protected:
    ActionInstant() = default;

    bool _done = false;
};

class Show : public ActionInstant {
public:
    static Show* create();
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run") bool init() { return true; }
    void update(float t) override;
    Show* clone() const override;
    ActionInstant* reverse() const override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run") bool init() { return true; }
    void update(float t) override;
    Hide* clone() const override;
    ActionInstant* reverse() const override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run") bool init() { return true; }
    void update(float t) override;
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override;
};

// Removes the target from its parent, by default with cleanup (which stops its actions).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run") bool init(bool cleanup);
    void update(float t) override;
    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;

private:
    bool _isNeedCleanUp = true;
};

// Flips the target, which must be a sprite, horizontally or back. Another node is left
// alone, with a log line at the start.
class FlipX : public ActionInstant {
public:
    static FlipX* create(bool x);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithFlipX(bool x);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(bool x) { return initWithFlipX(x); }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FlipX* clone() const override;
    FlipX* reverse() const override;

private:
    bool _flipX = false;
};

// Flips the target, which must be a sprite, vertically or back. Another node is left alone,
// with a log line at the start.
class FlipY : public ActionInstant {
public:
    static FlipY* create(bool y);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithFlipY(bool y);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(bool y) { return initWithFlipY(y); }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FlipY* clone() const override;
    FlipY* reverse() const override;

private:
    bool _flipY = false;
};

// Puts the target at a position.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithPosition(const Vec2& position);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(const Vec2& position) { return initWithPosition(position); }
    void update(float t) override;
    Place* clone() const override;
    Place* reverse() const override;

private:
    Vec2 _position;
};

// Calls a function. A target object, when set, is only kept alive for the action's
// lifetime; a clone of an action with one gets the object and no function.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& function);
    bool initWithFunction(const std::function<void()>& function);
    bool init(const std::function<void()>& function) { return initWithFunction(function); }

    // Calls the function when there is one.
    virtual void execute();

    Ref* getTargetCallback() const { return _selectorTarget.get(); }
    // An object that is this action or holds it would never be freed: refused with a log
    // line, and false.
    GX_SCRIPT_SAFE("the object handed to the function, held; one that holds the action is refused")
    bool setTargetCallback(Ref* selectorTarget);

    void update(float t) override;
    CallFunc* clone() const override;
    CallFunc* reverse() const override;

protected:
    void listHolds(std::vector<const Ref*>& holds) const override;

    RefPtr<Ref> _selectorTarget;
    std::function<void()> _function;
};

// Calls a function with the node the action runs on.
class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(const std::function<void(Node*)>& function);
    bool initWithFunction(const std::function<void(Node*)>& function);
    bool init(const std::function<void(Node*)>& function) { return initWithFunction(function); }

    void execute() override;
    CallFuncN* clone() const override;
    CallFuncN* reverse() const override;

protected:
    std::function<void(Node*)> _functionN;
};

} // namespace gx
