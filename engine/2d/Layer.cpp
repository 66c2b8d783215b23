/*
 * Turns a layer's enable flags into event listeners and passes what they receive to the script
 * engine. Each setter creates a listener whose lambdas call the layer's virtual hooks, keeps it in
 * a TrackedRef and registers it with the dispatcher against this node; disabling the feature
 * removes it. The default hooks pack their arguments into a data struct and hand it to
 * sendToScript. Touch hooks do so just for the Lua script type, while key and accelerometer hooks
 * accept every type except kScriptTypeNone.
 */
#include "2d/Layer.h"

#include <cstdio>

#include "base/RefPtr.h"
#include "base/ScriptEngineHolder.h"
#include "director/Director.h"
#include "event/EventAcceleration.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerAcceleration.h"
#include "event/EventListenerKeyboard.h"
#include "event/EventListenerTouch.h"
#include "platform/Device.h"

namespace gx {

namespace {
// Returns the engine's answer, or 0 when no engine is installed; onTouchBegan reads that 0 as a
// touch not claimed. The callers pass the address of a local struct, so the data is valid only
// during the call.
int sendToScript(ScriptEventType type, void* data) {
    ScriptEngineProtocol* engine = ScriptEngineHolder::getInstance()->getScriptEngine();
    if (engine == nullptr)
        return 0;
    ScriptEvent event(type, data);
    return engine->sendEvent(event);
}

// The slot is emptied even when the listener is already gone or there is no dispatcher.
// setTouchEnabled depends on this, since it builds a new listener only while its slot is empty.
template <class T> void removeListener(EventDispatcher* dispatcher, TrackedRef<T>* slot) {
    T* listener = slot->get();
    if (listener && dispatcher)
        dispatcher->removeEventListener(listener);
    slot->reset();
}
} // namespace

Layer* Layer::create() {
    return createAutoreleased<Layer>();
}

Layer::Layer() {
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

// Listeners bound to the layer go with it: the node's destructor removes them.
Layer::~Layer() = default;

bool Layer::init() {
    // Without a Director the size stays as it was, and init still succeeds.
    if (Director::exists())
        setContentSize(Director::getInstance()->getWinSize());
    return true;
}

std::string Layer::getDescription() const {
    // The longest int takes 11 characters, so the text needs at most 27 and fits the buffer with
    // its terminator.
    char text[64];
    std::snprintf(text, sizeof(text), "<Layer | Tag = %d>", _tag);
    return text;
}

// Touches

void Layer::setTouchEnabled(bool enabled) {
    if (_touchEnabled == enabled)
        return;
    _touchEnabled = enabled;
    if (!enabled) {
        removeListener(_eventDispatcher, &_touchListener);
        return;
    }
    // Keeps a listener that is already in the slot instead of registering a second one, which
    // would deliver each touch twice.
    if (_touchListener.get() || !_eventDispatcher)
        return;
    // Mode 1 selects the one-touch listener; every other value falls to the all-at-once one.
    if (_touchMode == 1) {
        EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
        // Read once, when the listener is built, which is why setSwallowsTouches has to rebuild
        // it. The all-at-once branch does not use this setting.
        listener->setSwallowTouches(_swallowsTouches);
        listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
        _touchListener.reset(listener);
    } else {
        EventListenerTouchAllAtOnce* listener = EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
        listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
        listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
        listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) {
            onTouchesCancelled(t, e);
        };
        _touchListener.reset(listener);
    }
    // Registered last, when the callbacks are in place. Passing the layer ties the listener's
    // priority to the layer's place in the scene graph.
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener.get(), this);
}

void Layer::setTouchMode(int mode) {
    if (_touchMode == mode)
        return;
    _touchMode = mode;
    // The kind of listener is fixed when it is made, so a new mode needs a new one. Both calls are
    // needed: setTouchEnabled(true) alone would return at its equality check.
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setSwallowsTouches(bool swallowsTouches) {
    if (_swallowsTouches == swallowsTouches)
        return;
    _swallowsTouches = swallowsTouches;
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

// For a Lua layer the script's answer decides: any nonzero result claims the touch, and 0 lets it
// go. The first argument of the data tells the phase, 0 for began, 1 for moved, 2 for ended and 3
// for cancelled; the all-touches hooks use the same numbers.
bool Layer::onTouchBegan(Touch* touch, Event* /*event*/) {
    if (_scriptType == kScriptTypeLua) {
        TouchScriptData data(0, this, touch);
        return sendToScript(kTouchEvent, &data) != 0;
    }
    return true;
}

void Layer::onTouchMoved(Touch* touch, Event* /*event*/) {
    if (_scriptType == kScriptTypeLua) {
        TouchScriptData data(1, this, touch);
        sendToScript(kTouchEvent, &data);
    }
}

void Layer::onTouchEnded(Touch* touch, Event* /*event*/) {
    if (_scriptType == kScriptTypeLua) {
        TouchScriptData data(2, this, touch);
        sendToScript(kTouchEvent, &data);
    }
}

void Layer::onTouchCancelled(Touch* touch, Event* /*event*/) {
    if (_scriptType == kScriptTypeLua) {
        TouchScriptData data(3, this, touch);
        sendToScript(kTouchEvent, &data);
    }
}

// Unlike onTouchBegan this has nothing to return, so the script's answer is dropped. The whole set
// of touches goes to the script in a single event.
void Layer::onTouchesBegan(const std::vector<Touch*>& touches, Event* /*event*/) {
    if (_scriptType == kScriptTypeLua) {
        TouchesScriptData data(0, this, touches);
        sendToScript(kTouchesEvent, &data);
    }
}

void Layer::onTouchesMoved(const std::vector<Touch*>& touches, Event* /*event*/) {
    if (_scriptType == kScriptTypeLua) {
        TouchesScriptData data(1, this, touches);
        sendToScript(kTouchesEvent, &data);
    }
}

void Layer::onTouchesEnded(const std::vector<Touch*>& touches, Event* /*event*/) {
    if (_scriptType == kScriptTypeLua) {
        TouchesScriptData data(2, this, touches);
        sendToScript(kTouchesEvent, &data);
    }
}

void Layer::onTouchesCancelled(const std::vector<Touch*>& touches, Event* /*event*/) {
    if (_scriptType == kScriptTypeLua) {
        TouchesScriptData data(3, this, touches);
        sendToScript(kTouchesEvent, &data);
    }
}

// Accelerometer

void Layer::setAccelerometerEnabled(bool enabled) {
    if (_accelerometerEnabled == enabled)
        return;
    _accelerometerEnabled = enabled;
    Device::setAccelerometerEnabled(enabled);
    // Runs when enabling as well as when disabling, so the slot is empty before a new listener
    // goes in.
    removeListener(_eventDispatcher, &_accelerationListener);
    if (enabled && _eventDispatcher) {
        auto* listener = EventListenerAcceleration::create(
            [this](Acceleration* acceleration, Event* event) { onAcceleration(acceleration, event); });
        _accelerationListener.reset(listener);
        _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    }
}

void Layer::setAccelerometerInterval(double interval) {
    // An interval given while the accelerometer is off or the layer is not running is dropped, not
    // remembered, so the caller must set it again later.
    if (_accelerometerEnabled && _running)
        Device::setAccelerometerInterval(static_cast<float>(interval));
}

void Layer::onAcceleration(Acceleration* acceleration, Event* /*event*/) {
    if (_scriptType != kScriptTypeNone) {
        BasicScriptData data(this, acceleration);
        sendToScript(kAccelerometerEvent, &data);
    }
}

// Keyboard

void Layer::setKeyboardEnabled(bool enabled) {
    if (_keyboardEnabled == enabled)
        return;
    _keyboardEnabled = enabled;
    removeListener(_eventDispatcher, &_keyboardListener);
    if (enabled && _eventDispatcher) {
        auto* listener = EventListenerKeyboard::create();
        listener->onKeyPressed = [this](EventKeyboard::KeyCode key, Event* event) {
            onKeyPressed(key, event);
        };
        listener->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* event) {
            onKeyReleased(key, event);
        };
        _keyboardListener.reset(listener);
        _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    }
}

// Sends just the key code and the layer. Press and release both come through here, so the script
// gets two identical events for one keystroke and cannot tell them apart by their data.
void Layer::sendKeypadEvent(EventKeyboard::KeyCode keyCode) {
    if (_scriptType != kScriptTypeNone) {
        KeypadScriptData data(static_cast<int>(keyCode), this);
        sendToScript(kKeypadEvent, &data);
    }
}

void Layer::onKeyPressed(EventKeyboard::KeyCode keyCode, Event* /*event*/) {
    sendKeypadEvent(keyCode);
}

void Layer::onKeyReleased(EventKeyboard::KeyCode keyCode, Event* /*event*/) {
    sendKeypadEvent(keyCode);
}

} // namespace gx
