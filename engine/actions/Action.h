#pragma once

#include <cstdint>
#include <string>

#include "base/BindingAnnotations.h"
#include "base/Clonable.h"
#include "base/NestingWalk.h"
#include "base/Ref.h"
#include "base/TrackedRef.h"

namespace gx {

class Node;

// A timed change of one node. The action manager lists it under its original target and
// steps it every frame; neither target is retained, the manager's entry holds the node.
// The getters answer null once their node is gone (the manager let go of it meanwhile).
class Action : public Ref, public Clonable {
public:
    static const int INVALID_TAG = -1;

    // "<Action | Tag = %d", the same for every kind of action.
    virtual std::string getDescription() const;
    // A new, autoreleased action built from the same construction values; null here.
    Action* clone() const override;
    // A new, autoreleased action that undoes this one, or null when it cannot.
    virtual Action* reverse() const;
    virtual bool isDone() const;
    GX_SCRIPT_REFUSED("the action manager's own wiring; run the action with node:runAction(action)")
    virtual void startWithTarget(Node* target);
    // Clears the target; the original target stays.
    virtual void stop();
    // Once per frame with the frame's delta time in seconds.
    GX_SCRIPT_REFUSED("the action manager's own step; run the action with node:runAction(action)")
    virtual void step(float dt);
    // Applies the state at a progress from 0 (start) to 1 (end).
    GX_SCRIPT_REFUSED("the action manager's own step; run the action with node:runAction(action)")
    virtual void update(float time);

    Node* getTarget() const;
    // The manager's own wiring: scripts get an error (runAction sets both targets). A node
    // given becomes the original target too, through which the getters know it lives.
    GX_SCRIPT_REFUSED("the action manager's own wiring; run the action with node:runAction(action)")
    void setTarget(Node* target);
    Node* getOriginalTarget() const { return _originalTarget.peek(); }
    GX_SCRIPT_REFUSED("the action manager's own wiring; run the action with node:runAction(action)")
    void setOriginalTarget(Node* originalTarget);
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    // Caller-chosen bits, read only by ActionManager::removeActionsByFlags.
    unsigned int getFlags() const { return _flags; }
    void setFlags(unsigned int flags) { _flags = flags; }

protected:
    friend class ActionManager; // reads _target once per step, without the liveness check

    Action();
    // Offers an update to a script engine that takes action events; true when it took it.
    bool updateTakenByScript(float time);
    // Starts an action this one holds and steps (an inner action) on the node, recording this
    // one as its outer action: while both run, the manager runs it on no other node.
    void startInner(Action* inner, Node* target);
    // Whether this action may hold `inner` (an inner action, a reverse): clone, reverse, start,
    // update, step and stop each recurse a level an action, so nesting deeper than
    // SizeCaps::kActionDepth is refused with a log line and an error for the script whose call
    // asked for it (base/ScriptRefusal.h). Taken, it raises the bound of levels above each
    // action within `inner`. True for null.
    bool mayHoldInner(const Action* inner, const char* call) const;

    TrackedRef<Node> _originalTarget;
    // The action that last started this one inside it; null for one the manager started.
    TrackedRef<Action> _outer;
    int _tag = INVALID_TAG;
    unsigned int _flags = 0;
    // How many action managers list it, whichever: an action runs on one node at a time, so
    // one listed anywhere is started nowhere else.
    std::uint32_t _listings = 0;
    // Last, beside the fields of the subclasses that each step reads too. Read by every step,
    // so a plain pointer: the manager holds the node while it steps the action. It is null or
    // the original target (code that sets it itself sets it to null only).
    Node* _target = nullptr;
    // The installed script engine's type when the action was made.
    int _scriptType = 0;
    // The levels of actions above this one in what holds it: the most it was taken at, never
    // lowered, so a bound whatever holds it now (an action knows no holder). The nesting
    // check's own marks beside it.
    mutable std::uint32_t _levelsAbove = 0;
    mutable NestingMarks _nestingMarks;

private:
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;
};

// An action with a length in seconds; instant actions have 0.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

    FiniteTimeAction* clone() const override { return nullptr; }
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    FiniteTimeAction() = default;

    float _duration = 0.0f;
};

} // namespace gx
