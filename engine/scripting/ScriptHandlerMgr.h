#pragma once

#include <map>
#include <utility>
#include <vector>

namespace gx {

// Script handlers attached to engine objects by type. Keyed by address only: it neither
// retains nor releases the objects.
class ScriptHandlerMgr {
public:
    enum class HandlerType : int {
        NODE = 0,
        MENU_CLICKED = 1,
        CALLFUNC = 2,
        TOUCHES = 4,
        KEYPAD = 5,
        ACCELEROMETER = 6,
        CONTROL_TOUCH_DOWN = 7,
        EVENT_CUSTIOM = 37,
        EVENT_KEYBOARD_PRESSED = 38,
        EVENT_KEYBOARD_RELEASED = 39,
        EVENT_MOUSE_DOWN = 48,
        EVENT_MOUSE_SCROLL = 51,
        EVENT_FOCUS = 57,
        EVENT_CUSTOM_BEGAN = 10000,
    };

    static ScriptHandlerMgr* getInstance();
    virtual ~ScriptHandlerMgr() = default;

    // Replaces the object's handler of the same type.
    void registerScriptHandler(void* object, int handler, HandlerType handlerType);
    void unregisterScriptHandler(void* object, HandlerType handlerType);
    void removeObjectAllHandlers(void* object);
    // 0 when none.
    int getObjectHandler(void* object, HandlerType handlerType);
    // Attaches the handler under a fresh custom type (from 10000) and returns that type.
    HandlerType addCustomHandler(void* object, int handler);

private:
    ScriptHandlerMgr() = default;

    using HandlerPair = std::pair<HandlerType, int>;
    std::map<void*, std::vector<HandlerPair>> _mapObjectHandlers;
};

} // namespace gx
