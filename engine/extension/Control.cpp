/*
 * Gives a concrete control its touch hooks, state flags and events. init() registers one listener
 * whose four phases call the virtual touch handlers, which claim and do nothing here. A subclass
 * answers them by changing the flags, whose setters end in relayout(), and by calling
 * fireControlEvents(), which runs the stored target-action pairs and then the script engine, bit
 * by bit. Adding, removing and firing share one map of pairs, keyed by single event bits.
 */
#include "extension/Control.h"

#include "base/ScriptEngineHolder.h"
#include "base/ScriptEngineProtocol.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerTouch.h"
#include "event/Touch.h"

#include <algorithm>

namespace gx {
namespace extension {

Control::Control() = default;

Control::~Control() = default;

std::string Control::getDescription() const {
    return "Control";
}

bool Control::init() {
    if (!Layer::init())
        return false;
    _state = STATE_NORMAL;
    // These calls are virtual and reach a subclass before its own initialisation has gone further,
    // so its overrides and relayout() must cope with parts not yet set.
    setEnabled(true);
    setSelected(false);
    setHighlighted(false);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Each phase holds the control: the handlers it calls may remove it.
    listener->onTouchBegan = [this](Touch* touch, Event* event) {
        RefPtr<Control> hold(this);
        return onTouchBegan(touch, event);
    };
    listener->onTouchMoved = [this](Touch* touch, Event* event) {
        RefPtr<Control> hold(this);
        onTouchMoved(touch, event);
    };
    listener->onTouchEnded = [this](Touch* touch, Event* event) {
        RefPtr<Control> hold(this);
        onTouchEnded(touch, event);
    };
    listener->onTouchCancelled = [this](Touch* touch, Event* event) {
        RefPtr<Control> hold(this);
        onTouchCancelled(touch, event);
    };
    if (_eventDispatcher)
        _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    _controlTouchListener.reset(listener);
    return true;
}

void Control::setOpacityModifyRGB(bool modify) {
    _opacityModifyRGB = modify;
    for (Node* child : _children)
        child->setOpacityModifyRGB(modify);
}

bool Control::onTouchBegan(Touch* /*touch*/, Event* /*event*/) {
    return false;
}

void Control::onTouchMoved(Touch* /*touch*/, Event* /*event*/) {}

void Control::onTouchEnded(Touch* /*touch*/, Event* /*event*/) {}

void Control::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {}

void Control::setEnabled(bool enabled) {
    _enabled = enabled;
    _state = enabled ? STATE_NORMAL : STATE_DISABLED;
    relayout();
}

void Control::setSelected(bool selected) {
    _selected = selected;
    relayout();
}

void Control::setHighlighted(bool highlighted) {
    _highlighted = highlighted;
    relayout();
}

void Control::fireControlEvents(int controlEvents) {
    // Keeps the control alive when an action drops its last other reference. With mask 33 (bits 0
    // and 5) the order is: pairs of bit 0, script with 33, pairs of bit 5, script with 33.
    RefPtr<Control> hold(this);
    for (int bit = 0; bit < kEventBitCount; ++bit) {
        if ((controlEvents & (1 << bit)) == 0)
            continue;
        // A copy: an action may add or remove pairs of this bit.
        const std::vector<RefPtr<Invocation>> invocations = handlersFor(1 << bit);
        for (const RefPtr<Invocation>& invocation : invocations)
            invocation->invoke(this);
        if (_scriptType == kScriptTypeLua) {
            ScriptEngineProtocol* engine = ScriptEngineHolder::getInstance()->getScriptEngine();
            if (engine) {
                int mask = controlEvents;
                BasicScriptData data(this, &mask);
                ScriptEvent event(kControlEvent, &data);
                engine->sendEvent(event);
            }
        }
    }
}

void Control::addHandler(Ref* target, Invocation::Handler action, int controlEvents) {
    // Pairs are stored without looking for an equal one, so adding a pair twice calls it twice.
    // Mask 33 creates two invocations, filed under 1 and 32.
    for (int bit = 0; bit < kEventBitCount; ++bit) {
        const int event = 1 << bit;
        if (controlEvents & event)
            _handlers[event].emplace_back(Invocation::create(target, action, event));
    }
}

void Control::removeHandler(Ref* target, Invocation::Handler action, int controlEvents) {
    for (int bit = 0; bit < kEventBitCount; ++bit) {
        const int event = 1 << bit;
        if ((controlEvents & event) == 0)
            continue;
        auto found = _handlers.find(event);
        if (found == _handlers.end())
            continue;
        std::vector<RefPtr<Invocation>>& list = found->second;
        if (!target && !action) {
            list.clear();
            continue;
        }
        // A null target or action matches everything: with a target alone, all its pairs for this
        // bit go, whatever their action.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [target, action](const RefPtr<Invocation>& invocation) {
                                      return (!target || invocation->getTarget() == target) &&
                                             (!action || invocation->getAction() == action);
                                  }),
                   list.end());
    }
}

// Takes a single bit: a mask such as 33 is no key and finds the empty list. The reference is to
// the live list, so a caller that runs actions must copy it first.
const std::vector<RefPtr<Invocation>>& Control::handlersFor(int controlEvent) const {
    static const std::vector<RefPtr<Invocation>> none;
    auto found = _handlers.find(controlEvent);
    return found == _handlers.end() ? none : found->second;
}

Vec2 Control::touchLocationInNode(Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

bool Control::containsTouch(Touch* touch) const {
    // The bounding box is in the parent's coordinates, so the touch is brought there and not into
    // this node's own space.
    const Vec2 location = _parent ? _parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
    return getBoundingBox().containsPoint(location);
}

bool Control::allParentsVisible() const {
    // Starts at the parent, so the control's own visibility is left for the caller to test;
    // without a parent the answer is true.
    for (const Node* node = _parent; node; node = node->getParent()) {
        if (!node->isVisible())
            return false;
    }
    return true;
}

} // namespace extension
} // namespace gx
