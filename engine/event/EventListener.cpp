#include "event/EventListener.h"

#include "2d/Node.h"

namespace gx {

EventListener::EventListener() = default;

EventListener::~EventListener() = default;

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
    return _onEvent != nullptr;
}

unsigned short EventListener::getCameraMask() const {
    return _node ? _node->getCameraMask() : 0;
}

} // namespace gx
