/*
 * Builds a keyboard event from a key code and its pressed state.
 */
#include "event/EventKeyboard.h"

namespace gx {

EventKeyboard::EventKeyboard(KeyCode keyCode, bool isPressed)
    : Event(Type::KEYBOARD), _keyCode(keyCode), _isPressed(isPressed) {}

} // namespace gx
