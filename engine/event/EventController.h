#pragma once

#include "event/Event.h"

namespace gx {

class Controller;

// A game-controller key or connection change. Only scripts build these; no listener
// kind of the system takes them.
class EventController : public Event {
public:
    enum class ControllerEventType {
        CONNECTION = 0,
        BUTTON_STATUS_CHANGED = 1,
        AXIS_STATUS_CHANGED = 2,
    };

    // A key event: connected.
    EventController(ControllerEventType type, Controller* controller, int keyCode);
    // A connection event: key code 0.
    EventController(ControllerEventType type, Controller* controller, bool isConnected);

    ControllerEventType getControllerEventType() const { return _controllerEventType; }
    Controller* getController() const { return _controller; }
    int getKeyCode() const { return _keyCode; }
    void setKeyCode(int keyCode) { _keyCode = keyCode; }
    bool isConnected() const { return _isConnected; }
    void setConnectStatus(bool isConnected) { _isConnected = isConnected; }

private:
    ControllerEventType _controllerEventType;
    Controller* _controller;
    int _keyCode;
    bool _isConnected;
};

} // namespace gx
