/*
 * Keeps an action's link to the node it changes and limits how deeply actions may hold one
 * another. Starting sets the tracked original target and then the plain target, and stopping
 * clears only the plain one. The step and update bodies here are empty, so a subclass supplies the
 * motion. A holder asks mayHoldInner before it keeps an action and calls startInner when it runs
 * it.
 */
#include "actions/Action.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "base/Log.h"
#include "base/NestingWalk.h"
#include "base/ScriptEngineHolder.h"
#include "base/ScriptRefusal.h"
#include "base/SizeCaps.h"

namespace gx {

Action::Action() {
    ScriptEngineProtocol* engine = ScriptEngineHolder::getInstance()->getScriptEngine();
    _scriptType = engine ? engine->getScriptType() : kScriptTypeNone;
}

std::string Action::getDescription() const {
    char text[48];
    std::snprintf(text, sizeof(text), "<Action | Tag = %d", _tag);
    return text;
}

Action* Action::clone() const {
    return nullptr;
}

Action* Action::reverse() const {
    return nullptr;
}

bool Action::isDone() const {
    return true;
}

void Action::startWithTarget(Node* target) {
    _originalTarget.reset(target);
    setTarget(target);
}

Node* Action::getTarget() const {
    // The plain pointer can outlive its node, so it is only compared with what the tracked
    // reference still gives and never dereferenced here.
    return _target != nullptr && _target == _originalTarget.peek() ? _target : nullptr;
}

void Action::setTarget(Node* target) {
    _target = target;
    // A null target leaves the original one in place, which is how stop differs from a full reset.
    if (target != nullptr && !_originalTarget.isSetTo(target))
        _originalTarget.reset(target);
}

void Action::setOriginalTarget(Node* originalTarget) {
    _originalTarget.reset(originalTarget);
}

void Action::startInner(Action* inner, Node* target) {
    inner->startWithTarget(target);
    // A repeat restarts its inner action every time: its outer one is set already.
    if (!inner->_outer.isSetTo(this))
        inner->_outer.reset(this);
}

bool Action::mayHoldInner(const Action* inner, const char* call) const {
    if (inner == nullptr)
        return true;
    constexpr std::uint32_t cap = SizeCaps::kActionDepth;
    const std::uint32_t above = _levelsAbove + 1; // this action and the levels above it
    static std::vector<const Action*> reached;
    // The limit is what the levels above leave of the cap: a fresh holder has above = 1 and passes
    // cap - 1. The test before the subtraction keeps the unsigned value from wrapping once above
    // passes the cap.
    const std::uint32_t deepest = walkNesting(
        inner, above < cap ? cap - above : 0,
        [](const Action* action) -> NestingMarks& { return action->_nestingMarks; },
        [](const Action* action, std::vector<const Action*>& next) {
            static std::vector<const Ref*> holds;
            holds.clear();
            action->listHolds(holds);
            for (const Ref* held : holds)
                if (const auto* nested = dynamic_cast<const Action*>(held))
                    next.push_back(nested);
        },
        reached);
    if (above + deepest > cap) {
        const std::string text = std::string(call) + ": the actions would nest deeper than the cap of " +
                                 std::to_string(cap) +
                                 " levels (SizeCaps::kActionDepth); the action is not taken";
        log("%s", text.c_str());
        ScriptRefusal::note(text);
        return false;
    }
    // The bounds rise only after the cap check, so a refused action keeps its old ones. With above
    // = 1, an action at level 1 of the walk gets 1 and one at level 3 gets 3.
    for (const Action* action : reached)
        action->_levelsAbove = std::max(action->_levelsAbove, above + action->_nestingMarks.level - 1);
    return true;
}

void Action::stop() {
    _target = nullptr;
}

void Action::step(float) {}

void Action::update(float) {}

bool Action::updateTakenByScript(float time) {
    // Only an engine of the managed kind takes action events; the Lua engine never does.
    return _scriptType == kScriptTypeManaged &&
           ScriptEngineHolder::sendActionEventToScript(this, kActionUpdate, &time);
}

} // namespace gx
