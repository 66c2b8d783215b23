/*
 * Builds controller events; whether the third argument is an int or a bool picks the form, and the
 * controller pointer is stored without a reference.
 */
#include "event/EventController.h"

namespace gx {

EventController::EventController(ControllerEventType type, Controller* controller, int keyCode)
    : Event(Type::GAME_CONTROLLER), _controllerEventType(type), _controller(controller), _keyCode(keyCode),
      _isConnected(true) {}

EventController::EventController(ControllerEventType type, Controller* controller, bool isConnected)
    : Event(Type::GAME_CONTROLLER), _controllerEventType(type), _controller(controller), _keyCode(0),
      _isConnected(isConnected) {}

} // namespace gx
