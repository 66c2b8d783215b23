/*
 * Lets scripts receive touch, key and accelerometer events of a layer. Two things must be in place
 * for an event to arrive: a script function registered with ScriptHandlerMgr, and a native
 * listener installed by the matching enable switch. The listener packs the event with its layer
 * and passes it through sendEvent to the Lua engine. Switches, touch options and installed
 * listeners are kept per layer in a LayerScriptSettings object, created by the first function that
 * has to store something. A change to a touch option replaces the listener when touches are
 * enabled.
 */
#include "scripting/LuaLayerHandlers.h"

#include <lua.hpp>

#include <climits>

#include "2d/Layer.h"
#include "base/RefPtr.h"
#include "event/EventAcceleration.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerAcceleration.h"
#include "event/EventListenerKeyboard.h"
#include "event/EventListenerTouch.h"
#include "platform/Device.h"
#include "scripting/ArgumentCap.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaEngine.h"
#include "scripting/ScriptHandlerMgr.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/ScriptValueConversions.h"

namespace gx {

namespace {

using HandlerType = ScriptHandlerMgr::HandlerType;

// The script touch, keypad and accelerometer settings of one layer, kept as its user
// object. A setting never stored reads as 0 or false.
class LayerScriptSettings : public Ref {
public:
    // The body runs before the RefPtr members are destroyed, so the listeners and the dispatcher
    // are still held while they are taken out. The callbacks capture the layer as a plain pointer
    // and depend on this removal.
    ~LayerScriptSettings() override {
        // A listener at a fixed priority is not bound to the layer: it must not outlive it.
        removeTouchListeners();
        removeListener(keyboardListener);
        removeListener(accListener);
    }

    // Does nothing for an empty reference or before a first addListener has set the dispatcher.
    // The reference itself is kept, so a caller that is about to install a replacement resets it.
    void removeListener(RefPtr<EventListener>& listener) {
        if (listener && dispatcher)
            dispatcher->removeEventListener(listener.get());
    }

    void removeTouchListeners() {
        removeListener(touchListenerAllAtOnce);
        removeListener(touchListenerOneByOne);
    }

    bool touchEnabled = false;
    // 0 installs the all-at-once listener, any other value the one-by-one listener.
    int touchMode = 0;
    // Read only when a one-by-one listener is installed; the all-at-once listener ignores it.
    bool swallowTouches = false;
    // 0 orders the touch listener by the scene graph, any other value is a fixed priority.
    int priority = 0;
    bool keyboardEnabled = false;
    bool accelerometerEnabled = false;
    RefPtr<EventListener> touchListenerAllAtOnce;
    RefPtr<EventListener> touchListenerOneByOne;
    RefPtr<EventListener> keyboardListener;
    RefPtr<EventListener> accListener;
    // The layer's dispatcher when a listener went in, kept to take it out again.
    RefPtr<EventDispatcher> dispatcher;
};

// The cast is unchecked. It relies on the "self" object check that each entry of kLayerFunctions
// declares.
Layer* layerSelf(lua_State* L) {
    return static_cast<Layer*>(LuaBinding::toObject(L, 1));
}

// Null both for a layer without a user object and for one whose user object is of another type.
// Getters and unregister functions use this so that they create no settings.
LayerScriptSettings* findSettings(Layer* layer) {
    return dynamic_cast<LayerScriptSettings*>(layer->getUserObject());
}

// Creates the settings on first use. A user object of another type counts as absent and is
// replaced by the new settings.
LayerScriptSettings* settingsOf(Layer* layer) {
    LayerScriptSettings* settings = findSettings(layer);
    if (settings == nullptr) {
        settings = new LayerScriptSettings();
        layer->setUserObject(settings);
        // Gives up the reference held since new, leaving the layer's user object as the owner, so
        // the settings go away with the layer.
        settings->release();
    }
    return settings;
}

// The data points to a local variable of the calling listener and is valid only during this call.
// The result is the engine's answer, or 0 when no engine exists; asking hasInstance first keeps a
// late event from reaching for an engine that is not there.
int sendEvent(ScriptEventType type, void* data) {
    if (!LuaEngine::hasInstance())
        return 0;
    ScriptEvent event(type, data);
    return LuaEngine::getInstance()->sendEvent(event);
}

// Callers make sure that the layer has a dispatcher. It is stored before the listener goes in,
// because removeListener later needs the same one, even if the layer has by then been given
// another.
void addListener(Layer* layer, LayerScriptSettings* settings, EventListener* listener, int fixedPriority) {
    EventDispatcher* dispatcher = layer->getEventDispatcher();
    settings->dispatcher.reset(dispatcher);
    if (fixedPriority != 0)
        dispatcher->addEventListenerWithFixedPriority(listener, fixedPriority);
    else
        dispatcher->addEventListenerWithSceneGraphPriority(listener, layer);
}

// Stores the switch, takes out the old touch listener and, when enabling, installs one that fits
// the current mode, swallowing and priority. Without a dispatcher only the switch is stored.
void setTouchEnabledForLayer(Layer* layer, bool enabled) {
    if (layer == nullptr)
        return;
    LayerScriptSettings* settings = settingsOf(layer);
    settings->touchEnabled = enabled;
    EventDispatcher* dispatcher = layer->getEventDispatcher();
    // The old listener goes whichever kind it is, since the mode may have changed since it was
    // installed. Without this, enabling twice would deliver each touch to the script twice.
    if (dispatcher && (settings->touchListenerAllAtOnce || settings->touchListenerOneByOne)) {
        settings->removeTouchListeners();
        settings->touchListenerAllAtOnce.reset();
        settings->touchListenerOneByOne.reset();
    }
    if (!enabled || dispatcher == nullptr)
        return;
    if (settings->touchMode != 0) {
        EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(settings->swallowTouches);
        // The first number given to the script data is the phase: 0 began, 1 moved, 2 ended, 3
        // cancelled. Only this phase has a result: a nonzero answer from the script becomes true.
        listener->onTouchBegan = [layer](Touch* touch, Event*) {
            TouchScriptData data(0, layer, touch);
            return sendEvent(kTouchEvent, &data) != 0;
        };
        listener->onTouchMoved = [layer](Touch* touch, Event*) {
            TouchScriptData data(1, layer, touch);
            sendEvent(kTouchEvent, &data);
        };
        listener->onTouchEnded = [layer](Touch* touch, Event*) {
            TouchScriptData data(2, layer, touch);
            sendEvent(kTouchEvent, &data);
        };
        listener->onTouchCancelled = [layer](Touch* touch, Event*) {
            TouchScriptData data(3, layer, touch);
            sendEvent(kTouchEvent, &data);
        };
        addListener(layer, settings, listener, settings->priority);
        settings->touchListenerOneByOne.reset(listener);
    } else {
        EventListenerTouchAllAtOnce* listener = EventListenerTouchAllAtOnce::create();
        // Builds the callback for one phase. The inner lambda copies action, since the parameter
        // is gone by the time a touch arrives. All touches of the event go to the script in one
        // call.
        auto phase = [layer](int action) {
            return [layer, action](const std::vector<Touch*>& touches, Event*) {
                TouchesScriptData data(action, layer, touches);
                sendEvent(kTouchesEvent, &data);
            };
        };
        listener->onTouchesBegan = phase(0);
        listener->onTouchesMoved = phase(1);
        listener->onTouchesEnded = phase(2);
        listener->onTouchesCancelled = phase(3);
        addListener(layer, settings, listener, settings->priority);
        settings->touchListenerAllAtOnce.reset(listener);
    }
}

// A listener takes its options when it is installed, so a changed option needs a new one: off,
// then on again, which leaves touchEnabled true. With touches disabled nothing happens here, and
// the next enable picks up the stored option.
void reinstallTouches(Layer* layer, LayerScriptSettings* settings) {
    if (settings->touchEnabled) {
        setTouchEnabledForLayer(layer, false);
        setTouchEnabledForLayer(layer, true);
    }
}

// Takes the function, then optionally multi-touch, priority and swallowing, at stack indexes 2 to
// 5. This sets the options and the script function but does not enable touches; setTouchEnabled
// does that.
int registerScriptTouchHandler(lua_State* L) {
    Layer* layer = layerSelf(L);
    const int count = lua_gettop(L) - 1;
    const int handler = ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, 2));
    bool multiTouches = false;
    int priority = 0;
    // Omitted options take these defaults and overwrite what setTouchMode or setSwallowsTouches
    // stored before. Swallowing defaults to true here, although settings never stored read as
    // false.
    bool swallowTouches = true;
    if (count >= 2)
        multiTouches = lua_toboolean(L, 3) != 0;
    if (count >= 3)
        priority =
            checkIntArgument(L, "gx.Layer:registerScriptTouchHandler", 4, "priority", INT_MIN, INT_MAX);
    if (count == 4)
        swallowTouches = lua_toboolean(L, 5) != 0;

    LayerScriptSettings* settings = settingsOf(layer);
    // Multi-touch maps to mode 0. On a new layer, a call with (f, false, 5) stores mode 1,
    // priority 5 and swallowing true; a later setTouchEnabled(true) then installs a one-by-one
    // listener at fixed priority 5.
    const int mode = multiTouches ? 0 : 1;
    if (mode != settings->touchMode) {
        settings->touchMode = mode;
        reinstallTouches(layer, settings);
    }
    if (priority != settings->priority) {
        settings->priority = priority;
        reinstallTouches(layer, settings);
    }
    if (swallowTouches != settings->swallowTouches) {
        settings->swallowTouches = swallowTouches;
        reinstallTouches(layer, settings);
    }
    ScriptHandlerMgr::getInstance()->registerScriptHandler(layer, handler, HandlerType::TOUCHES);
    return 0;
}

// Takes out the native touch listeners and then drops the script function. The mode, priority and
// swallowing options stay stored.
int unregisterScriptTouchHandler(lua_State* L) {
    Layer* layer = layerSelf(L);
    if (LayerScriptSettings* settings = findSettings(layer))
        settings->removeTouchListeners();
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(layer, HandlerType::TOUCHES);
    return 0;
}

// Only registers the function; key events start to flow once setKeyboardEnabled has installed the
// listener.
int registerScriptKeypadHandler(lua_State* L) {
    const int handler = ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, 2));
    ScriptHandlerMgr::getInstance()->registerScriptHandler(layerSelf(L), handler, HandlerType::KEYPAD);
    return 0;
}

int unregisterScriptKeypadHandler(lua_State* L) {
    Layer* layer = layerSelf(L);
    if (LayerScriptSettings* settings = findSettings(layer))
        settings->removeListener(settings->keyboardListener);
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(layer, HandlerType::KEYPAD);
    return 0;
}

// As with the keypad, the events themselves need setAccelerometerEnabled.
int registerScriptAccelerateHandler(lua_State* L) {
    const int handler = ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, 2));
    ScriptHandlerMgr::getInstance()->registerScriptHandler(layerSelf(L), handler, HandlerType::ACCELEROMETER);
    return 0;
}

int unregisterScriptAccelerateHandler(lua_State* L) {
    Layer* layer = layerSelf(L);
    if (LayerScriptSettings* settings = findSettings(layer))
        settings->removeListener(settings->accListener);
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(layer, HandlerType::ACCELEROMETER);
    return 0;
}

int setTouchEnabled(lua_State* L) {
    setTouchEnabledForLayer(layerSelf(L), lua_toboolean(L, 2) != 0);
    return 0;
}

// Returns no value for a layer without settings, so a script sees nil there and not false. The
// other getters do the same.
int isTouchEnabled(lua_State* L) {
    LayerScriptSettings* settings = findSettings(layerSelf(L));
    if (settings == nullptr)
        return 0;
    lua_pushboolean(L, settings->touchEnabled);
    return 1;
}

int setTouchMode(lua_State* L) {
    Layer* layer = layerSelf(L);
    // The whole int range is accepted and stored as given: 7 behaves like 1, and getTouchMode then
    // returns 7.
    const int mode = checkIntArgument(L, "gx.Layer:setTouchMode", 2, "mode", INT_MIN, INT_MAX);
    LayerScriptSettings* settings = settingsOf(layer);
    if (mode != settings->touchMode) {
        settings->touchMode = mode;
        reinstallTouches(layer, settings);
    }
    return 0;
}

int getTouchMode(lua_State* L) {
    LayerScriptSettings* settings = findSettings(layerSelf(L));
    if (settings == nullptr)
        return 0;
    lua_pushnumber(L, settings->touchMode);
    return 1;
}

int setSwallowsTouches(lua_State* L) {
    Layer* layer = layerSelf(L);
    const bool swallow = lua_toboolean(L, 2) != 0;
    LayerScriptSettings* settings = settingsOf(layer);
    if (swallow != settings->swallowTouches) {
        settings->swallowTouches = swallow;
        reinstallTouches(layer, settings);
    }
    return 0;
}

int isSwallowsTouches(lua_State* L) {
    LayerScriptSettings* settings = findSettings(layerSelf(L));
    if (settings == nullptr)
        return 0;
    lua_pushboolean(L, settings->swallowTouches);
    return 1;
}

// Replaces the listener on every call, so enabling twice still leaves one. It goes in with
// priority 0, that is, in scene graph order.
int setKeyboardEnabled(lua_State* L) {
    Layer* layer = layerSelf(L);
    const bool enabled = lua_toboolean(L, 2) != 0;
    LayerScriptSettings* settings = settingsOf(layer);
    settings->keyboardEnabled = enabled;
    settings->removeListener(settings->keyboardListener);
    settings->keyboardListener.reset();
    if (enabled && layer->getEventDispatcher()) {
        EventListenerKeyboard* listener = EventListenerKeyboard::create();
        // Presses are ignored; the script hears of a key only when it is released.
        listener->onKeyPressed = [](EventKeyboard::KeyCode, Event*) {};
        listener->onKeyReleased = [layer](EventKeyboard::KeyCode key, Event*) {
            KeypadScriptData data(static_cast<int>(key), layer);
            sendEvent(kKeypadEvent, &data);
        };
        addListener(layer, settings, listener, 0);
        settings->keyboardListener.reset(listener);
    }
    return 0;
}

int isKeyboardEnabled(lua_State* L) {
    LayerScriptSettings* settings = findSettings(layerSelf(L));
    if (settings == nullptr)
        return 0;
    lua_pushboolean(L, settings->keyboardEnabled);
    return 1;
}

// Works like setKeyboardEnabled for the layer's listener, and also switches the device sensor.
int setAccelerometerEnabled(lua_State* L) {
    Layer* layer = layerSelf(L);
    const bool enabled = lua_toboolean(L, 2) != 0;
    LayerScriptSettings* settings = settingsOf(layer);
    settings->accelerometerEnabled = enabled;
    settings->removeListener(settings->accListener);
    settings->accListener.reset();
    // The sensor switch belongs to the device, not to this layer: disabling it for one layer
    // reaches the others that listen too. It is set even when the layer has no dispatcher.
    Device::setAccelerometerEnabled(enabled);
    if (enabled && layer->getEventDispatcher()) {
        EventListenerAcceleration* listener =
            EventListenerAcceleration::create([layer](Acceleration* acceleration, Event*) {
                BasicScriptData data(layer, acceleration);
                sendEvent(kAccelerometerEvent, &data);
            });
        addListener(layer, settings, listener, 0);
        settings->accListener.reset(listener);
    }
    return 0;
}

int isAccelerometerEnabled(lua_State* L) {
    LayerScriptSettings* settings = findSettings(layerSelf(L));
    if (settings == nullptr)
        return 0;
    lua_pushboolean(L, settings->accelerometerEnabled);
    return 1;
}

// Applies to the whole device; the layer serves only as the object the script calls. A value that
// is not a number reads as 0.
int setAccelerometerInterval(lua_State* L) {
    Device::setAccelerometerInterval(static_cast<float>(lua_tonumber(L, 2)));
    return 0;
}

// An entry that checks "self" and takes exactly the expected number of arguments, not counting the
// layer itself.
LuaFunction layerFunction(const char* name, lua_CFunction body, const char* binding, int expected,
                          const char* scriptName) {
    return LuaFunction(name, body).object("self", binding, true).count(expected, scriptName);
}

// In the count mask bit n allows n arguments after the layer, so 0b11110 allows 1 to 4. A function
// that gains an optional argument needs its bit set here as well.
const LuaFunction kLayerFunctions[] = {
    LuaFunction("registerScriptTouchHandler", registerScriptTouchHandler)
        .object("self", "tolua_gx_Layer_registerScriptTouchHandler", true)
        .counts(0b11110, 1, "gx.Layer:registerScriptTouchHandler"),
    layerFunction("unregisterScriptTouchHandler", unregisterScriptTouchHandler,
                  "tolua_gx_Layer_unregisterScriptTouchHandler", 0, "gx.Layer:unregisterScriptTouchHandler"),
    layerFunction("registerScriptKeypadHandler", registerScriptKeypadHandler,
                  "tolua_gx_Layer_registerScriptKeypadHandler", 1, "gx.Layer:registerScriptKeypadHandler"),
    layerFunction("unregisterScriptKeypadHandler", unregisterScriptKeypadHandler,
                  "tolua_gx_Layer_unregisterScriptKeypadHandler", 0,
                  "gx.Layer:unregisterScriptKeypadHandler"),
    layerFunction("registerScriptAccelerateHandler", registerScriptAccelerateHandler,
                  "tolua_gx_Layer_registerScriptAccelerateHandler", 1,
                  "gx.Layer:registerScriptAccelerateHandler"),
    layerFunction("unregisterScriptAccelerateHandler", unregisterScriptAccelerateHandler,
                  "tolua_gx_Layer_unregisterScriptAccelerateHandler", 0,
                  "gx.Layer:unregisterScriptAccelerateHandler"),
    layerFunction("setTouchEnabled", setTouchEnabled, "lua_gx_Layer_setTouchEnabled", 1,
                  "gx.Layer:setTouchEnabled"),
    layerFunction("isTouchEnabled", isTouchEnabled, "lua_gx_Layer_isTouchEnabled", 0,
                  "gx.Layer:isTouchEnabled"),
    layerFunction("setTouchMode", setTouchMode, "lua_gx_Layer_setTouchMode", 1, "gx.Layer:setTouchMode"),
    layerFunction("getTouchMode", getTouchMode, "lua_gx_Layer_getTouchMode", 0, "gx.Layer:getTouchMode"),
    layerFunction("setSwallowsTouches", setSwallowsTouches, "lua_gx_Layer_setSwallowsTouches", 1,
                  "gx.Layer:setSwallowsTouches"),
    layerFunction("isSwallowsTouches", isSwallowsTouches, "lua_gx_Layer_isSwallowsTouches", 0,
                  "gx.Layer:isSwallowsTouches"),
    layerFunction("setKeyboardEnabled", setKeyboardEnabled, "lua_gx_Layer_setKeyboardEnabled", 1,
                  "gx.Layer:setKeyboardEnabled"),
    layerFunction("isKeyboardEnabled", isKeyboardEnabled, "lua_gx_Layer_isKeyboardEnabled", 0,
                  "gx.Layer:isKeyboardEnabled"),
    layerFunction("setAccelerometerEnabled", setAccelerometerEnabled, "lua_gx_Layer_setAccelerometerEnabled",
                  1, "gx.Layer:setAccelerometerEnabled"),
    layerFunction("isAccelerometerEnabled", isAccelerometerEnabled, "lua_gx_Layer_isAccelerometerEnabled", 0,
                  "gx.Layer:isAccelerometerEnabled"),
    layerFunction("setAccelerometerInterval", setAccelerometerInterval,
                  "lua_gx_Layer_setAccelerometerInterval", 1, "gx.Layer:setAccelerometerInterval"),
};

} // namespace

void LuaLayerHandlers::registerFunctions(lua_State* L) {
    LuaBinding::registerInClass(L, "gx.Layer", kLayerFunctions);
}

} // namespace gx
