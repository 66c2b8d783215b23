#pragma once

#include <map>
#include <utility>
#include <vector>

struct lua_State;

namespace gx {

// Script handlers attached to engine objects by type. Keyed by address only: it neither
// retains nor releases the objects.
class ScriptHandlerMgr {
public:
    // What a handler attached to an object is for. 3, 34 and 52 to 56 are not used.
    enum class HandlerType : int {
        NODE = 0,
        MENU_CLICKED = 1,
        CALLFUNC = 2,
        TOUCHES = 4,
        KEYPAD = 5,
        ACCELEROMETER = 6,
        // One type per control event bit 0 to 8.
        CONTROL_TOUCH_DOWN = 7,
        CONTROL_TOUCH_DRAG_INSIDE = 8,
        CONTROL_TOUCH_DRAG_OUTSIDE = 9,
        CONTROL_TOUCH_DRAG_ENTER = 10,
        CONTROL_TOUCH_DRAG_EXIT = 11,
        CONTROL_TOUCH_UP_INSIDE = 12,
        CONTROL_TOUCH_UP_OUTSIDE = 13,
        CONTROL_TOUCH_CANCEL = 14,
        CONTROL_VALUE_CHANGED = 15,
        WEBSOCKET_OPEN = 16,
        WEBSOCKET_MESSAGE = 17,
        WEBSOCKET_CLOSE = 18,
        WEBSOCKET_ERROR = 19,
        GL_NODE_DRAW = 20,
        SCROLLVIEW_SCROLL = 21,
        SCROLLVIEW_ZOOM = 22,
        TABLECELL_TOUCHED = 23,
        TABLECELL_HIGHLIGHT = 24,
        TABLECELL_UNHIGHLIGHT = 25,
        TABLECELL_WILL_RECYCLE = 26,
        TABLECELL_SIZE_FOR_INDEX = 27,
        TABLECELL_AT_INDEX = 28,
        TABLEVIEW_NUMBER_OF_CELLS = 29,
        XMLHTTPREQUEST_READY_STATE = 30,
        DOWNLOAD_PROGRESS = 31,
        DOWNLOAD_FINISHED = 32,
        DOWNLOAD_ERROR = 33,
        ARMATURE_EVENT = 35,
        EVENT_ACCELERATION = 36,
        EVENT_CUSTOM = 37,
        EVENT_KEYBOARD_PRESSED = 38,
        EVENT_KEYBOARD_RELEASED = 39,
        EVENT_TOUCH_BEGAN = 40,
        EVENT_TOUCH_MOVED = 41,
        EVENT_TOUCH_ENDED = 42,
        EVENT_TOUCH_CANCELLED = 43,
        EVENT_TOUCHES_BEGAN = 44,
        EVENT_TOUCHES_MOVED = 45,
        EVENT_TOUCHES_ENDED = 46,
        EVENT_TOUCHES_CANCELLED = 47,
        EVENT_MOUSE_DOWN = 48,
        EVENT_MOUSE_UP = 49,
        EVENT_MOUSE_MOVE = 50,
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

    // The script table "ScriptHandlerMgr"; needs the script type "gx.Ref" for its checks.
    static void registerScriptTable(lua_State* L);

private:
    ScriptHandlerMgr() = default;

    using HandlerPair = std::pair<HandlerType, int>;
    std::map<void*, std::vector<HandlerPair>> _mapObjectHandlers;
};

} // namespace gx
