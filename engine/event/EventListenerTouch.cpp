/*
 * Builds and copies the two touch listener kinds, one fed touch by touch and the other with a
 * whole phase at once. Both give the base class a null generic callback and keep typed callbacks
 * that are assigned after create. Their checkAvailable methods therefore look at the typed
 * callbacks instead of the base test.
 */
#include "event/EventListenerTouch.h"

#include <new>

namespace gx {

const std::string EventListenerTouchOneByOne::LISTENER_ID = "__gx_touch_one_by_one";
const std::string EventListenerTouchAllAtOnce::LISTENER_ID = "__gx_touch_all_at_once";

EventListenerTouchOneByOne::~EventListenerTouchOneByOne() = default;

bool EventListenerTouchOneByOne::init() {
    // The dispatcher calls the typed callbacks itself; the generic one stays empty.
    return EventListener::init(Type::TOUCH_ONE_BY_ONE, LISTENER_ID, nullptr);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new (std::nothrow) EventListenerTouchOneByOne();
    if (listener && listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerTouchOneByOne::checkAvailable() {
    // This callback alone decides, because its true answer is what claims a touch; the other three
    // have nothing to follow without it.
    return onTouchBegan != nullptr;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() {
    auto* listener = new (std::nothrow) EventListenerTouchOneByOne();
    if (listener && listener->init()) {
        listener->autorelease();
        listener->onTouchBegan = onTouchBegan;
        listener->onTouchMoved = onTouchMoved;
        listener->onTouchEnded = onTouchEnded;
        listener->onTouchCancelled = onTouchCancelled;
        // Copies the pointers, not the touches, so both lists refer to the same Touch objects.
        listener->_claimedTouches = _claimedTouches;
        listener->_needSwallow = _needSwallow;
        return listener;
    }
    delete listener;
    return nullptr;
}

EventListenerTouchAllAtOnce::~EventListenerTouchAllAtOnce() = default;

bool EventListenerTouchAllAtOnce::init() {
    return EventListener::init(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID, nullptr);
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* listener = new (std::nothrow) EventListenerTouchAllAtOnce();
    if (listener && listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerTouchAllAtOnce::checkAvailable() {
    // Any one callback will do, as no phase here depends on a claim made in an earlier one.
    return onTouchesBegan != nullptr || onTouchesMoved != nullptr || onTouchesEnded != nullptr ||
           onTouchesCancelled != nullptr;
}

// Copies the four callbacks only. The enabled, paused and registered flags come from init, and the
// priority and node keep their defaults.
EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() {
    auto* listener = new (std::nothrow) EventListenerTouchAllAtOnce();
    if (listener && listener->init()) {
        listener->autorelease();
        listener->onTouchesBegan = onTouchesBegan;
        listener->onTouchesMoved = onTouchesMoved;
        listener->onTouchesEnded = onTouchesEnded;
        listener->onTouchesCancelled = onTouchesCancelled;
        return listener;
    }
    delete listener;
    return nullptr;
}

} // namespace gx
