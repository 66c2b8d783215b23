/*
 * Holds the state common to the listener kinds and tells the engine's own listener ids from custom
 * event names. Each kind's init ends up in the base init here, which stores the generic callback
 * and resets the flags.
 */
#include "event/EventListener.h"

#include "2d/Node.h"
#include "event/EventListenerAcceleration.h"
#include "event/EventListenerFocus.h"
#include "event/EventListenerKeyboard.h"
#include "event/EventListenerMouse.h"
#include "event/EventListenerTouch.h"

namespace gx {

const char* const EventListener::CONTROLLER_LISTENER_ID = "__gx_controller";

bool EventListener::isEngineKindID(const ListenerID& listenerID) {
    // Compared at the call: the kinds' ids are statics of other files.
    for (const ListenerID* engineID :
         {&EventListenerTouchOneByOne::LISTENER_ID, &EventListenerTouchAllAtOnce::LISTENER_ID,
          &EventListenerKeyboard::LISTENER_ID, &EventListenerAcceleration::LISTENER_ID,
          &EventListenerMouse::LISTENER_ID, &EventListenerFocus::LISTENER_ID}) {
        if (listenerID == *engineID)
            return true;
    }
    // Compares characters, not pointers, since listenerID is a std::string.
    return listenerID == CONTROLLER_LISTENER_ID;
}

EventListener::EventListener() = default;

EventListener::~EventListener() = default;

// Returns true even for an empty callback, and leaves the fixed priority and the node untouched.
bool EventListener::init(Type type, const ListenerID& listenerID,
                         const std::function<void(Event*)>& callback) {
    _onEvent = callback;
    _type = type;
    _listenerID = listenerID;
    _isRegistered = false;
    _paused = false;
    _isEnabled = true;
    return true;
}

bool EventListener::checkAvailable() {
    // Would answer false for the touch kinds, which hand init a null callback, so they override
    // it.
    return _onEvent != nullptr;
}

unsigned short EventListener::getCameraMask() const {
    return _node ? _node->getCameraMask() : 0;
}

} // namespace gx
