#include "actions/Action.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "base/Log.h"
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
    return _target != nullptr && _target == _originalTarget.peek() ? _target : nullptr;
}

void Action::setTarget(Node* target) {
    _target = target;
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
    // Each action reached at the deepest level a path to it gives (one action may be held
    // twice, as a sequence of the same action), walked without recursion and no further than
    // the cap allows. The lists are kept between checks: listHolds never calls out, so no check
    // runs inside another.
    static std::uint32_t walk = 0;
    static std::vector<const Action*> pending;
    static std::vector<const Action*> reached;
    static std::vector<const Ref*> holds;
    const std::uint32_t mark = ++walk;
    pending.clear();
    reached.clear();
    std::uint32_t deepest = 1;
    inner->_nestingWalk = mark;
    inner->_nestingLevel = 1;
    pending.push_back(inner);
    while (!pending.empty() && above + deepest <= cap) {
        const Action* action = pending.back();
        pending.pop_back();
        reached.push_back(action);
        const std::uint32_t level = action->_nestingLevel + 1;
        holds.clear();
        action->listHolds(holds);
        for (const Ref* held : holds) {
            const auto* next = dynamic_cast<const Action*>(held);
            if (next == nullptr || (next->_nestingWalk == mark && next->_nestingLevel >= level))
                continue;
            next->_nestingWalk = mark;
            next->_nestingLevel = level;
            deepest = std::max(deepest, level);
            pending.push_back(next);
        }
    }
    if (above + deepest > cap) {
        const std::string text = std::string(call) + ": the actions would nest deeper than the cap of " +
                                 std::to_string(cap) +
                                 " levels (SizeCaps::kActionDepth); the action is not taken";
        log("%s", text.c_str());
        ScriptRefusal::note(text);
        return false;
    }
    for (const Action* action : reached)
        action->_levelsAbove = std::max(action->_levelsAbove, above + action->_nestingLevel - 1);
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
