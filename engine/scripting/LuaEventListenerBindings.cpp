/*
 * Gives scripts create, registerScriptHandler and clone for the engine's event listeners. Shared
 * templates do the work, and a Kind specialisation per class supplies the script type, the binding
 * names, the handler types and the callback to install. Registering files the Lua function in
 * ScriptHandlerMgr under listener and type, then sets a C++ callback that sends the event on
 * through LuaEngine; the focus callback instead looks its function up and runs it itself. Custom
 * and acceleration listeners take their function at creation, because their own create has already
 * installed the callback.
 */
#include "scripting/LuaEventListenerBindings.h"

#include <lua.hpp>

#include <climits>
#include <cstdio>
#include <string>

#include "base/TrackedRef.h"
#include "event/EventListenerFocus.h"
#include "event/EventListenerKeyboard.h"
#include "event/EventListenerMouse.h"
#include "event/EventMouse.h"
#include "event/EventListenerTouch.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaStack.h"
#include "scripting/LuaEventListenerAcceleration.h"
#include "scripting/LuaEventListenerCustom.h"
#include "scripting/ScriptHandlerMgr.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/ScriptValueConversions.h"
#include "ui/Widget.h"

namespace gx {

namespace {

using HandlerType = ScriptHandlerMgr::HandlerType;

// The script engine calls the listener's function of the type with the event's data;
// the integer the function answered. The functions set here reach their listener through a
// tracked reference: the C++ clone of a listener (gx.EventListener:clone) copies them, and the
// copy calls the source's functions while it lives, and nothing once it has gone, never a later
// object at its address.
int callHandler(void* listener, int type, void* record) {
    // The tracked reference gives null once its listener is gone. Answering 0 then makes a
    // touch-began callback return false, so the touch stays unclaimed.
    if (listener == nullptr)
        return 0;
    // The record belongs to the calling lambda and is only pointed at here, so the data must not
    // be kept past the call.
    BasicScriptData data(listener, record);
    return LuaEngine::getInstance()->handleEvent(type, &data);
}

// Each listener class: its script type, its binding names and the handler types it
// takes, in the order a clone copies them.
template <class Listener> struct Kind;

// A type added to types[] needs its own branch in setCallback: there, whatever is not 38 goes to
// onKeyReleased.
template <> struct Kind<EventListenerKeyboard> {
    static constexpr const char* type = "gx.EventListenerKeyboard";
    static constexpr const char* registerBinding = "tolua_gx_EventListenerKeyboard_registerScriptHandler";
    static constexpr const char* cloneBinding = "tolua_gx_EventListenerKeyboard_clone";
    static constexpr int types[] = {38, 39};
    static constexpr const char* typesText = "38 (key pressed) or 39 (key released)";

    static void setCallback(EventListenerKeyboard* listener, int type) {
        // The type is captured by value, so one body serves both slots: registered under 39, it
        // lands in onKeyReleased and reports 39 to the script.
        auto callback = [source = TrackedRef<EventListenerKeyboard>(listener),
                         type](EventKeyboard::KeyCode code, Event* event) {
            KeyboardScriptData record{static_cast<int>(code), event};
            callHandler(source.get(), type, &record);
        };
        (type == 38 ? listener->onKeyPressed : listener->onKeyReleased) = callback;
    }
};

// Touch began is handled apart from the other three types because its callback has to return a
// bool; 41, 42 and 43 share one lambda that differs only in the captured type.
template <> struct Kind<EventListenerTouchOneByOne> {
    static constexpr const char* type = "gx.EventListenerTouchOneByOne";
    static constexpr const char* registerBinding =
        "tolua_gx_EventListenerTouchOneByOne_registerScriptHandler";
    static constexpr const char* cloneBinding = "tolua_gx_EventListenerTouchOneByOne_clone";
    static constexpr int types[] = {40, 41, 42, 43};
    static constexpr const char* typesText = "40 (touch began), 41 (moved), 42 (ended) or 43 (cancelled)";

    static void setCallback(EventListenerTouchOneByOne* listener, int type) {
        if (type == 40) {
            // The function claims the touch by answering true or a number whose integer
            // part is not 0.
            listener->onTouchBegan =
                [source = TrackedRef<EventListenerTouchOneByOne>(listener)](Touch* touch, Event* event) {
                    TouchEventScriptData record{touch, event};
                    return callHandler(source.get(), 40, &record) != 0;
                };
            return;
        }
        auto callback = [source = TrackedRef<EventListenerTouchOneByOne>(listener), type](Touch* touch,
                                                                                          Event* event) {
            TouchEventScriptData record{touch, event};
            callHandler(source.get(), type, &record);
        };
        (type == 41   ? listener->onTouchMoved
         : type == 42 ? listener->onTouchEnded
                      : listener->onTouchCancelled) = callback;
    }
};

// The script function is called once for a whole batch of touches, not once per touch.
template <> struct Kind<EventListenerTouchAllAtOnce> {
    static constexpr const char* type = "gx.EventListenerTouchAllAtOnce";
    static constexpr const char* registerBinding =
        "tolua_gx_EventListenerTouchAllAtOnce_registerScriptHandler";
    static constexpr const char* cloneBinding = "tolua_gx_EventListenerTouchAllAtOnce_clone";
    static constexpr int types[] = {44, 45, 46, 47};
    static constexpr const char* typesText = "44 (touches began), 45 (moved), 46 (ended) or 47 (cancelled)";

    static void setCallback(EventListenerTouchAllAtOnce* listener, int type) {
        auto callback = [source = TrackedRef<EventListenerTouchAllAtOnce>(listener),
                         type](const std::vector<Touch*>& touches, Event* event) {
            TouchesEventScriptData record{touches, event};
            callHandler(source.get(), type, &record);
        };
        switch (type) {
        case 44:
            listener->onTouchesBegan = callback;
            break;
        case 45:
            listener->onTouchesMoved = callback;
            break;
        case 46:
            listener->onTouchesEnded = callback;
            break;
        // Stands for 47: registerScriptHandler has refused types outside types[], and
        // cloneHandlers takes its types from that array.
        default:
            listener->onTouchesCancelled = callback;
            break;
        }
    }
};

template <> struct Kind<EventListenerMouse> {
    static constexpr const char* type = "gx.EventListenerMouse";
    static constexpr const char* registerBinding = "tolua_gx_EventListenerMouse_registerScriptHandler";
    static constexpr const char* cloneBinding = "tolua_gx_EventListenerMouse_clone";
    // A clone copies down, move, scroll and then up. takesType only searches the array, so the
    // order makes no difference there.
    static constexpr int types[] = {48, 50, 51, 49};
    static constexpr const char* typesText = "48 (mouse down), 49 (up), 50 (move) or 51 (scroll)";

    static void setCallback(EventListenerMouse* listener, int type) {
        // This callback has a single parameter, the mouse event itself, so the record holds one
        // pointer and no separate Event.
        auto callback = [source = TrackedRef<EventListenerMouse>(listener), type](EventMouse* event) {
            MouseScriptData record{event};
            callHandler(source.get(), type, &record);
        };
        switch (type) {
        case 48:
            listener->onMouseDown = callback;
            break;
        case 49:
            listener->onMouseUp = callback;
            break;
        case 50:
            listener->onMouseMove = callback;
            break;
        // Only 51 is left at this point.
        default:
            listener->onMouseScroll = callback;
            break;
        }
    }
};

// This callback does not go through callHandler: it pushes its two arguments on the Lua stack and
// runs the function by its handler id.
template <> struct Kind<EventListenerFocus> {
    static constexpr const char* type = "gx.EventListenerFocus";
    static constexpr const char* registerBinding = "tolua_gx_EventListenerFocus_registerScriptHandler";
    static constexpr const char* cloneBinding = "tolua_gx_EventListenerFocus_clone";
    static constexpr int types[] = {57};
    static constexpr const char* typesText = "57 (focus)";

    // The function gets the widget that lost and the one that gained the focus, nil for
    // none; it is looked up at each call, so a replaced function is never called.
    static void setCallback(EventListenerFocus* listener, int) {
        listener->onFocusChanged = [source = TrackedRef<EventListenerFocus>(listener)](ui::Widget* lost,
                                                                                       ui::Widget* gained) {
            // Hides the parameter of the same name. Inside the lambda the name means the tracked
            // listener, or null once it has gone, and not the raw pointer given to setCallback.
            EventListenerFocus* listener = source.get();
            const int handler =
                listener
                    ? ScriptHandlerMgr::getInstance()->getObjectHandler(listener, HandlerType::EVENT_FOCUS)
                    : 0;
            // Leaves before the first push when the listener, its function or the engine is gone,
            // so the Lua stack stays as it was.
            if (handler == 0 || !LuaEngine::hasInstance())
                return;
            LuaStack* stack = LuaEngine::getInstance()->getLuaStack();
            // Two values have to be pushed whatever happens, the loser first, because the call
            // below is told to take 2 arguments. A null widget therefore becomes nil instead of
            // being left out.
            for (ui::Widget* widget : {lost, gained}) {
                if (widget)
                    stack->pushObject(widget, "gxui.Widget");
                else
                    stack->pushNil();
            }
            stack->executeFunctionByHandler(handler, 2);
            stack->clean();
        };
    }
};

// Searches the class's own list: 42 is accepted for EventListenerTouchOneByOne and refused for
// EventListenerKeyboard.
template <class Listener> bool takesType(int type) {
    for (int own : Kind<Listener>::types)
        if (own == type)
            return true;
    return false;
}

template <class Listener> int create(lua_State* L) {
    Listener* listener = Listener::create();
    // With no result returned, the script reads nil from the call.
    if (listener == nullptr)
        return 0;
    object_to_luaval(L, Kind<Listener>::type, listener);
    return 1;
}

// A handler type the listener does not have: an error naming the call and the types it takes.
template <class Listener> int refuseType(lua_State* L, double given) {
    {
        // The message is built in a plain buffer and copied onto the Lua stack, so placedError
        // reads text that Lua owns and the std::string holding the call name is already destroyed.
        // snprintf cuts a longer message at 319 characters.
        char text[320];
        std::snprintf(text, sizeof text,
                      "%s: argument 2 ('type') is %.14g, a handler type %s does not take; it "
                      "takes %s",
                      LuaBinding::currentCallName(L).c_str(), given, Kind<Listener>::type,
                      Kind<Listener>::typesText);
        lua_pushstring(L, text);
    }
    return LuaBinding::placedError(L, nullptr, lua_tostring(L, -1));
}

// (function, handler type): the function under that type, replacing and releasing the
// listener's earlier one; a type the listener does not have is an error.
template <class Listener> int registerScriptHandler(lua_State* L) {
    Listener* listener =
        luaval_to_self<Listener>(L, Kind<Listener>::type, "self", Kind<Listener>::registerBinding, true);
    // The function is checked before the type, but only checked; the reference to it is taken
    // further down.
    LuaBinding::checkHandler(L, 2);
    double number = 0.0;
    if (!luaval_to_number(L, 3, &number)) {
        LuaArgument argument;
        // Script arguments are counted without self, so the value at stack index 3 is reported as
        // argument 2.
        argument.note(2, "type", "number");
        return LuaBinding::argumentError(L, nullptr, argument);
    }
    // NaN and numbers past an int name no type (and would not convert).
    const int type = number >= INT_MIN && number <= INT_MAX ? static_cast<int>(number) : -1;
    // Converting back to double weeds out fractions: 38.5 becomes 38, which differs from 38.5, and
    // is refused, while 38.0 passes. NaN and values outside int arrive here as -1.
    if (type < 0 || static_cast<double>(type) != number || !takesType<Listener>(type))
        return refuseType<Listener>(L, number);
    // Taken only when all the arguments have passed. An error after this point would leave a
    // reference that no listener holds and nothing releases.
    const int handler = ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, 2));
    ScriptHandlerMgr::getInstance()->registerScriptHandler(listener, handler, static_cast<HandlerType>(type));
    // The callback carries the listener and the type but not the handler id, so registering again
    // under the same type changes which function is called without depending on the old id.
    Kind<Listener>::setCallback(listener, type);
    return 0;
}

// A new listener whose functions are the source's, each under a new id of its own, so
// the clone goes on working after the source is gone.
// (function): the focus listener's one function, replacing and releasing its earlier one.
int registerFocusHandler(lua_State* L) {
    using Listener = EventListenerFocus;
    Listener* listener =
        luaval_to_self<Listener>(L, Kind<Listener>::type, "self", Kind<Listener>::registerBinding, true);
    // The class has a single handler type, so the script passes none: the function is the first
    // argument after self, and the type is filled in below.
    const int handler = ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, 2));
    ScriptHandlerMgr::getInstance()->registerScriptHandler(listener, handler, HandlerType::EVENT_FOCUS);
    Kind<Listener>::setCallback(listener, 57);
    return 0;
}

// Goes through types[] and, for each function the source holds, gives the copy an id of its own
// and a callback tracking the copy. A source with only 40 and 42 registered yields a copy with
// onTouchBegan and onTouchEnded set from here and the other two slots left as create made them.
// Only functions are carried over; other settings are up to the caller.
template <class Listener> Listener* cloneHandlers(lua_State* L, Listener* source) {
    Listener* copy = Listener::create();
    if (copy == nullptr)
        return nullptr;
    ScriptHandlerMgr* handlers = ScriptHandlerMgr::getInstance();
    for (int type : Kind<Listener>::types) {
        const int handler = handlers->getObjectHandler(source, static_cast<HandlerType>(type));
        // Nothing was registered under this type, so the copy's slot is not given a callback
        // either.
        if (handler == 0)
            continue;
        const int copied = ScriptRefMaps::copyFunction(L, handler);
        if (copied == 0)
            continue;
        handlers->registerScriptHandler(copy, copied, static_cast<HandlerType>(type));
        // Uses the copy, not the source, so that the script engine looks up the ids registered
        // just above.
        Kind<Listener>::setCallback(copy, type);
    }
    return copy;
}

template <class Listener> int clone(lua_State* L) {
    Listener* source =
        luaval_to_self<Listener>(L, Kind<Listener>::type, "self", Kind<Listener>::cloneBinding, true);
    Listener* copy = cloneHandlers(L, source);
    if (copy == nullptr)
        return 0;
    object_to_luaval(L, Kind<Listener>::type, copy);
    return 1;
}

// Differs from the general clone by one setting. Without it the copy would keep the swallow flag
// create gave it, whatever the source had, and touches could reach other listeners differently.
int cloneOneByOne(lua_State* L) {
    using Listener = EventListenerTouchOneByOne;
    Listener* source =
        luaval_to_self<Listener>(L, Kind<Listener>::type, "self", Kind<Listener>::cloneBinding, true);
    Listener* copy = cloneHandlers(L, source);
    if (copy == nullptr)
        return 0;
    copy->setSwallowTouches(source->isSwallowTouches());
    object_to_luaval(L, Kind<Listener>::type, copy);
    return 1;
}

// (event name, function): a listener for the events of that name calling the function.
int createCustom(lua_State* L) {
    std::string name;
    // Index 1 is the class table the function is called on, so the name is at 2 and the script
    // function at 3.
    if (!luaval_to_std_string(L, 2, &name))
        return 0;
    LuaEventListenerCustom* listener = LuaEventListenerCustom::create(name);
    if (listener == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    // Referenced after the listener exists, so a failed create leaves no function reference
    // behind.
    const int handler = ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, 3));
    ScriptHandlerMgr::getInstance()->registerScriptHandler(listener, handler, HandlerType::EVENT_CUSTOM);
    object_to_luaval(L, "gx.EventListenerCustom", listener);
    return 1;
}

// (function): a listener of the device's acceleration calling the function.
int createAcceleration(lua_State* L) {
    LuaEventListenerAcceleration* listener = LuaEventListenerAcceleration::create();
    if (listener == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    // Storing the function completes the listener. No setCallback is needed, since
    // LuaEventListenerAcceleration::create installed a callback that looks the function up by
    // listener.
    const int handler = ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, 2));
    ScriptHandlerMgr::getInstance()->registerScriptHandler(listener, handler,
                                                           HandlerType::EVENT_ACCELERATION);
    object_to_luaval(L, "gx.EventListenerAcceleration", listener);
    return 1;
}

// create, registerScriptHandler and clone of one listener class.
#define LISTENER_FUNCTIONS(Class, cloneBody)                                                                 \
    {                                                                                                        \
        LuaFunction("create", create<Class>).onTable().count(0, "gx." #Class ":create"),                     \
            LuaFunction("registerScriptHandler", registerScriptHandler<Class>)                               \
                .object("self", "tolua_gx_" #Class "_registerScriptHandler", true)                           \
                .count(2, "gx." #Class ":registerScriptHandler"),                                            \
            LuaFunction("clone", cloneBody)                                                                  \
                .object("self", "tolua_gx_" #Class "_clone", true)                                           \
                .count(0, "gx." #Class ":clone")                                                             \
    }

// The macro builds its names from the class token: EventListenerKeyboard gives
// "gx.EventListenerKeyboard:create", checked for 0 arguments, and a registerScriptHandler checked
// for 2. The binding names it pastes together equal the registerBinding and cloneBinding strings
// in Kind, so a renamed class has to change in both places.
const LuaFunction kKeyboardFunctions[] =
    LISTENER_FUNCTIONS(EventListenerKeyboard, clone<EventListenerKeyboard>);
const LuaFunction kOneByOneFunctions[] = LISTENER_FUNCTIONS(EventListenerTouchOneByOne, cloneOneByOne);
const LuaFunction kAllAtOnceFunctions[] =
    LISTENER_FUNCTIONS(EventListenerTouchAllAtOnce, clone<EventListenerTouchAllAtOnce>);
const LuaFunction kMouseFunctions[] = LISTENER_FUNCTIONS(EventListenerMouse, clone<EventListenerMouse>);

#undef LISTENER_FUNCTIONS

// Written out by hand because registerScriptHandler takes one argument here, while the macro fixes
// the count at 2.
const LuaFunction kFocusFunctions[] = {
    LuaFunction("create", create<EventListenerFocus>).onTable().count(0, "gx.EventListenerFocus:create"),
    LuaFunction("registerScriptHandler", registerFocusHandler)
        .object("self", "tolua_gx_EventListenerFocus_registerScriptHandler", true)
        .count(1, "gx.EventListenerFocus:registerScriptHandler"),
    LuaFunction("clone", clone<EventListenerFocus>)
        .object("self", "tolua_gx_EventListenerFocus_clone", true)
        .count(0, "gx.EventListenerFocus:clone"),
};

// Only create is added here, since the function is handed over in that call.
const LuaFunction kCustomFunctions[] = {
    LuaFunction("create", createCustom).onTable().count(2, "gx.EventListenerCustom:create"),
};
const LuaFunction kAccelerationFunctions[] = {
    LuaFunction("create", createAcceleration).onTable().count(1, "gx.EventListenerAcceleration:create"),
};

} // namespace

// The focus listener is not among these classes; its functions appear only after
// registerFocusFunctions has run.
void LuaEventListenerBindings::registerFunctions(lua_State* L) {
    LuaBinding::registerInClass(L, "gx.EventListenerKeyboard", kKeyboardFunctions);
    LuaBinding::registerInClass(L, "gx.EventListenerTouchOneByOne", kOneByOneFunctions);
    LuaBinding::registerInClass(L, "gx.EventListenerTouchAllAtOnce", kAllAtOnceFunctions);
    LuaBinding::registerInClass(L, "gx.EventListenerMouse", kMouseFunctions);
    LuaBinding::registerInClass(L, "gx.EventListenerCustom", kCustomFunctions);
    LuaBinding::registerInClass(L, "gx.EventListenerAcceleration", kAccelerationFunctions);
}

void LuaEventListenerBindings::registerFocusFunctions(lua_State* L) {
    LuaBinding::registerInClass(L, "gx.EventListenerFocus", kFocusFunctions);
}

} // namespace gx
