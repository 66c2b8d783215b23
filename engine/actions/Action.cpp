#include "actions/Action.h"

#include <cstdio>

#include "2d/Node.h"
#include "base/ScriptEngineHolder.h"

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
