#pragma once

#include <sys/types.h>

#include <vector>

#include "2d/Node.h"
#include "base/BindingAnnotations.h"
#include "base/Ref.h"
#include "base/Vector.h"

namespace gx {

class Action;
struct ActionTargetEntry;

// Keeps, per target node, the list of running actions and steps them every frame. Each
// entry retains its node until its list empties, or until the manager holds the node's
// last reference (then the next update frees it with its actions). Targets are visited
// in the order their first action was added. An action's step may add or remove any
// action, its own included: the current action and entry live until their pass ends.
class ActionManager : public Ref {
public:
    ActionManager();
    // Removes every action of every target.
    ~ActionManager() override;

    // Starts the action at once. A new entry takes the paused flag; an existing one keeps its own.
    virtual void addAction(Action* action, Node* target, bool paused);
    virtual void removeAllActions();
    virtual void removeAllActionsFromTarget(Node* target);
    // Looks under the action's original target; nothing when it is not listed there.
    virtual void removeAction(Action* action);
    // The first action of the target with the tag whose original target is the target.
    virtual void removeActionByTag(int tag, Node* target);
    virtual void removeAllActionsByTag(int tag, Node* target);
    // Actions sharing a bit with the flags; flags 0 remove nothing.
    virtual void removeActionsByFlags(unsigned int flags, Node* target);
    // The first action of the target's list with the tag, whatever its original target.
    virtual Action* getActionByTag(int tag, const Node* target) const;
    virtual ssize_t getNumberOfRunningActionsInTarget(const Node* target) const;
    virtual ssize_t getNumberOfRunningActions() const;
    virtual ssize_t getNumberOfRunningActionsInTargetByTag(const Node* target, int tag) const;
    virtual void pauseTarget(Node* target);
    virtual void resumeTarget(Node* target);
    // Pauses every running target; returns those it paused.
    virtual Vector<Node*> pauseAllRunningActions();
    virtual void resumeTargets(const Vector<Node*>& targetsToResume);
    // Steps every action of every target that is not paused.
    GX_FRAME_STEP(Actions) virtual void update(float dt);

protected:
    // The nodes its entries hold: a node that holds the manager (its user object) closes a loop.
    void listHolds(std::vector<const Ref*>& holds) const override;

    ActionTargetEntry* findEntry(const Node* target) const;
    // Whether an outer action that runs steps the action (a sequence's, a repeat's...).
    bool runsInsideAnother(const Action* action) const;
    void removeActionAtIndex(ssize_t index, ActionTargetEntry* entry);
    // Tells each action of the entry that this manager lists it no more.
    static void unlistAll(ActionTargetEntry* entry);
    void deleteEntry(ActionTargetEntry* entry);
    // Removes the actions of the entry that match, walking once over the count at the start.
    template <class Match> void removeMatching(ActionTargetEntry* entry, bool onlyFirst, Match match);

    ActionTargetEntry* _targets = nullptr;
    ActionTargetEntry* _currentTarget = nullptr;
    // The current entry lost its last action during its pass: deleted when the pass ends.
    bool _currentTargetSalvaged = false;

private:
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;
};

} // namespace gx
