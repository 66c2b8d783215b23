#include "actions/ActionManager.h"

#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "actions/Action.h"
#include "base/FramePass.h"
#include "base/Log.h"
#include "base/RefArray.h"
#include "base/RefPtr.h"
#include "base/ScopeExit.h"

// Running out of memory in the table leaves nothing sound to go on with.
#undef uthash_fatal
#define uthash_fatal(msg) std::exit(-1)
#include <uthash.h>

namespace gx {

struct ActionTargetEntry {
    RefArray* actions;
    Node* target; // retained while the entry exists; the table's key
    int actionIndex;
    Action* currentAction;
    bool currentActionSalvaged;
    bool paused;
    UT_hash_handle hh;
};

namespace {

Action* actionAt(const ActionTargetEntry* entry, ssize_t index) {
    return static_cast<Action*>(entry->actions->items[index]);
}

} // namespace

// Before the entry's list lets go of its actions.
void ActionManager::unlistAll(ActionTargetEntry* entry) {
    if (!entry->actions)
        return;
    for (ssize_t i = 0; i < entry->actions->count; ++i)
        --actionAt(entry, i)->_listings;
}

namespace {} // namespace

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    removeAllActions();
}

ActionTargetEntry* ActionManager::findEntry(const Node* target) const {
    ActionTargetEntry* entry = nullptr;
    Node* key = const_cast<Node*>(target);
    HASH_FIND_PTR(_targets, &key, entry);
    return entry;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target)
        return;
    // An action steps one node at a time: one still listed, by any manager under any node, or
    // stepped inside another action that runs, is not started again (the other node would be
    // left with an action that writes into this one, and that goes on after this node is
    // gone). One stopped from outside has no target but stays listed under its original one
    // until the next update.
    if (action->_listings != 0 || runsInsideAnother(action)) {
        log("ActionManager: the action runs on a node already; run a clone on another");
        return;
    }
    ActionTargetEntry* entry = findEntry(target);
    if (!entry) {
        // The entry holds the node: refused where the node holds this manager (as its user
        // object, say), or neither would ever go.
        if (holdWouldCloseLoop(this, target)) {
            log("ActionManager::addAction: the node holds this action manager; an action of it "
                "run here would keep both for good");
            return;
        }
        entry = static_cast<ActionTargetEntry*>(std::calloc(1, sizeof(ActionTargetEntry)));
        if (!entry)
            std::exit(-1);
        entry->paused = paused;
        entry->target = target;
        target->retain();
        HASH_ADD_PTR(_targets, target, entry);
    }
    if (!entry->actions)
        entry->actions = refArrayNew(4);
    else if (entry->actions->count == static_cast<ssize_t>(entry->actions->capacity))
        refArrayDoubleCapacity(entry->actions);
    refArrayAppend(entry->actions, action);
    ++action->_listings;
    action->startWithTarget(target);
    action->_outer.reset();
}

void ActionManager::listHolds(std::vector<const Ref*>& holds) const {
    for (ActionTargetEntry* entry = _targets; entry; entry = static_cast<ActionTargetEntry*>(entry->hh.next))
        holds.push_back(entry->target);
}

bool ActionManager::runsInsideAnother(const Action* action) const {
    // Up the chain of outer actions, each still started on a live node: the outermost runs
    // while a manager, whichever, lists it. An outer action left long ago may
    // record one it holds now, so the chain is followed a bounded number of steps.
    constexpr int kDeepest = 1000;
    const Action* outermost = action;
    int depth = 0;
    for (const Action* outer = action; outer; outer = outer->_outer.peek()) {
        if (!outer->getTarget())
            return false;
        if (++depth > kDeepest)
            return true;
        outermost = outer;
    }
    if (outermost == action)
        return false;
    return outermost->_listings != 0;
}

void ActionManager::removeActionAtIndex(ssize_t index, ActionTargetEntry* entry) {
    Action* action = actionAt(entry, index);
    // Removed during its own step: kept alive until the step returns.
    if (action == entry->currentAction && !entry->currentActionSalvaged) {
        entry->currentAction->retain();
        entry->currentActionSalvaged = true;
    }
    --action->_listings;
    refArrayRemoveAt(entry->actions, index, true);
    // A running pass goes on with the action that moved into the freed place.
    if (entry->actionIndex >= index)
        entry->actionIndex--;
    if (entry->actions->count == 0) {
        if (_currentTarget == entry)
            _currentTargetSalvaged = true;
        else
            deleteEntry(entry);
    }
}

void ActionManager::deleteEntry(ActionTargetEntry* entry) {
    unlistAll(entry);
    refArrayFree(&entry->actions);
    // Out of the table before the node goes: its destructor asks the manager again.
    HASH_DEL(_targets, entry);
    Node* target = entry->target;
    std::free(entry);
    target->release();
}

void ActionManager::removeAllActions() {
    for (ActionTargetEntry* entry = _targets; entry;) {
        auto* next = static_cast<ActionTargetEntry*>(entry->hh.next);
        removeAllActionsFromTarget(entry->target);
        entry = next;
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target)
        return;
    ActionTargetEntry* entry = findEntry(target);
    if (!entry)
        return;
    if (entry->currentAction && !entry->currentActionSalvaged &&
        refArrayContains(entry->actions, entry->currentAction)) {
        entry->currentAction->retain();
        entry->currentActionSalvaged = true;
    }
    unlistAll(entry);
    refArrayRemoveAll(entry->actions);
    if (_currentTarget == entry)
        _currentTargetSalvaged = true;
    else
        deleteEntry(entry);
}

void ActionManager::removeAction(Action* action) {
    if (!action)
        return;
    ActionTargetEntry* entry = findEntry(action->getOriginalTarget());
    if (!entry)
        return;
    const ssize_t index = refArrayIndexOf(entry->actions, action);
    if (index != -1)
        removeActionAtIndex(index, entry);
}

template <class Match>
void ActionManager::removeMatching(ActionTargetEntry* entry, bool onlyFirst, Match match) {
    ssize_t limit = entry->actions->count;
    for (ssize_t i = 0; i < limit; ++i) {
        Action* action = actionAt(entry, i);
        if (!match(action))
            continue;
        // Removing the last action may delete the entry: nothing of it is read afterwards.
        const bool last = onlyFirst || entry->actions->count == 1;
        removeActionAtIndex(i, entry);
        if (last)
            return;
        --i;
        --limit;
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (!target)
        return;
    if (ActionTargetEntry* entry = findEntry(target)) {
        removeMatching(entry, true, [tag, target](Action* action) {
            return action->getTag() == tag && action->getOriginalTarget() == target;
        });
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (!target)
        return;
    if (ActionTargetEntry* entry = findEntry(target)) {
        removeMatching(entry, false, [tag, target](Action* action) {
            return action->getTag() == tag && action->getOriginalTarget() == target;
        });
    }
}

void ActionManager::removeActionsByFlags(unsigned int flags, Node* target) {
    if (flags == 0 || !target)
        return;
    if (ActionTargetEntry* entry = findEntry(target)) {
        removeMatching(entry, false, [flags, target](Action* action) {
            return (action->getFlags() & flags) != 0 && action->getOriginalTarget() == target;
        });
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    ActionTargetEntry* entry = findEntry(target);
    if (!entry || !entry->actions)
        return nullptr;
    for (ssize_t i = 0; i < entry->actions->count; ++i) {
        Action* action = actionAt(entry, i);
        if (action->getTag() == tag)
            return action;
    }
    return nullptr;
}

ssize_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    ActionTargetEntry* entry = findEntry(target);
    return entry && entry->actions ? entry->actions->count : 0;
}

ssize_t ActionManager::getNumberOfRunningActions() const {
    ssize_t count = 0;
    for (ActionTargetEntry* entry = _targets; entry; entry = static_cast<ActionTargetEntry*>(entry->hh.next))
        count += entry->actions ? entry->actions->count : 0;
    return count;
}

ssize_t ActionManager::getNumberOfRunningActionsInTargetByTag(const Node* target, int tag) const {
    ActionTargetEntry* entry = findEntry(target);
    if (!entry || !entry->actions)
        return 0;
    ssize_t count = 0;
    for (ssize_t i = 0; i < entry->actions->count; ++i) {
        if (actionAt(entry, i)->getTag() == tag)
            ++count;
    }
    return count;
}

void ActionManager::pauseTarget(Node* target) {
    if (ActionTargetEntry* entry = findEntry(target))
        entry->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (ActionTargetEntry* entry = findEntry(target))
        entry->paused = false;
}

Vector<Node*> ActionManager::pauseAllRunningActions() {
    Vector<Node*> paused;
    for (ActionTargetEntry* entry = _targets; entry;
         entry = static_cast<ActionTargetEntry*>(entry->hh.next)) {
        if (!entry->paused) {
            entry->paused = true;
            paused.pushBack(entry->target);
        }
    }
    return paused;
}

void ActionManager::resumeTargets(const Vector<Node*>& targetsToResume) {
    for (Node* node : targetsToResume)
        resumeTarget(node);
}

void ActionManager::update(float dt) {
    // An action asking it again would step the entries the pass stands on.
    if (FramePass::isRunning(FramePass::Actions, this)) {
        log("ActionManager::update: asked again while this action manager updates; refused");
        return;
    }
    const FramePass::Scope pass(FramePass::Actions, this);
    // An action may let it go (its node given another action manager).
    const RefPtr<ActionManager> hold(this);
    // A script error unwinding through an action's step leaves no action marked as the running
    // one (a salvaged one goes to the pool), so removals free again.
    ActionTargetEntry* stepping = nullptr; // the entry whose action steps now
    ScopeExit unwound([this, &stepping] {
        if (stepping != nullptr && stepping->currentAction != nullptr) {
            if (stepping->currentActionSalvaged)
                stepping->currentAction->autorelease();
            stepping->currentAction = nullptr;
            stepping->currentActionSalvaged = false;
        }
        _currentTarget = nullptr;
    });
    for (ActionTargetEntry* entry = _targets; entry;) {
        _currentTarget = entry;
        _currentTargetSalvaged = false;

        if (!entry->paused) {
            // The count is read again each time: actions added meanwhile run in this pass.
            for (entry->actionIndex = 0; entry->actionIndex < entry->actions->count; entry->actionIndex++) {
                entry->currentAction = actionAt(entry, entry->actionIndex);
                if (!entry->currentAction)
                    continue;
                if (entry->currentAction->_target != entry->target) {
                    // Stopped from outside (a script's stop()) while still listed, or started
                    // since on another node: there is nothing of this node's left to step, so
                    // it leaves as a finished action would. (The entry holds its node, so a
                    // target equal to it is alive.)
                    entry->currentAction = nullptr;
                    removeActionAtIndex(entry->actionIndex, entry);
                    continue;
                }
                entry->currentActionSalvaged = false;
                stepping = entry;
                entry->currentAction->step(dt);
                stepping = nullptr;
                if (entry->currentActionSalvaged) {
                    // Removed during its step: drop the reference the removal kept.
                    entry->currentAction->release();
                } else if (entry->currentAction->isDone()) {
                    entry->currentAction->stop();
                    Action* done = entry->currentAction;
                    // Cleared first, so that the removal releases it instead of salvaging it.
                    entry->currentAction = nullptr;
                    removeAction(done);
                }
                entry->currentAction = nullptr;
            }
        }

        auto* next = static_cast<ActionTargetEntry*>(entry->hh.next);
        if (_currentTargetSalvaged && entry->actions->count == 0)
            deleteEntry(entry);
        else if (entry->target->getReferenceCount() == 1)
            deleteEntry(entry); // nobody else holds the node
        entry = next;
    }
}

} // namespace gx
