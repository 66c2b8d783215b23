#pragma once

#include <vector>

#include "2d/Node.h"
#include "base/BindingAnnotations.h"
#include "base/TrackedRef.h"
#include "event/EventKeyboard.h"

namespace gx {

class Acceleration;
class Event;
class EventListener;
class EventListenerAcceleration;
class EventListenerKeyboard;
class Touch;

// A node over the whole window that can take touches, keys and accelerometer readings
// through listeners of its own, handing them to the layer's script handlers when the
// script engine is installed. The listeners exist only while their feature is enabled.
class Layer : public Node {
public:
    // Autoreleased, the size of the Director's window; null when init fails.
    static Layer* create();

    Layer();
    ~Layer() override;

    bool init() override;
    std::string getDescription() const override;

    // Touches go to the one-touch hooks (mode 1) or the all-touches hooks (mode 0).
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    // Changing either while touches are enabled replaces the listener.
    virtual void setTouchMode(int mode);
    virtual int getTouchMode() const { return _touchMode; }
    virtual void setSwallowsTouches(bool swallowsTouches);
    virtual bool isSwallowsTouches() const { return _swallowsTouches; }

    // Without a script engine of the Lua kind the layer claims every touch that reaches it.
    GX_SCRIPT_SAFE("runs the layer's own script touch handler with the touch given")
    virtual bool onTouchBegan(Touch* touch, Event* event);
    GX_SCRIPT_SAFE("runs the layer's own script touch handler with the touch given")
    virtual void onTouchMoved(Touch* touch, Event* event);
    GX_SCRIPT_SAFE("runs the layer's own script touch handler with the touch given")
    virtual void onTouchEnded(Touch* touch, Event* event);
    GX_SCRIPT_SAFE("runs the layer's own script touch handler with the touch given")
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);
    virtual void onAcceleration(Acceleration* acceleration, Event* event);

    virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool enabled);
    // Only while the accelerometer is enabled and the layer runs.
    virtual void setAccelerometerInterval(double interval);
    virtual bool isKeyboardEnabled() const { return _keyboardEnabled; }
    virtual void setKeyboardEnabled(bool enabled);
    // A key reaches the script twice: once pressed, once released.
    virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);
    virtual bool isKeypadEnabled() const { return _keyboardEnabled; }
    virtual void setKeypadEnabled(bool enabled) { setKeyboardEnabled(enabled); }

protected:
    void sendKeypadEvent(EventKeyboard::KeyCode keyCode);

    bool _touchEnabled = false;
    bool _accelerometerEnabled = false;
    bool _keyboardEnabled = false;
    // Owned by the event dispatcher, where a script may remove them first.
    TrackedRef<EventListener> _touchListener;
    TrackedRef<EventListenerKeyboard> _keyboardListener;
    TrackedRef<EventListenerAcceleration> _accelerationListener;
    int _touchMode = 1;
    bool _swallowsTouches = true;
};

} // namespace gx
