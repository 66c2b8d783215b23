/*
 * Delivers motion samples as engine events. Enabling hands the motion manager a handler; each
 * sample it receives is copied into one reused Acceleration, turned in place to the interface
 * orientation and wrapped in an event for the event dispatcher. Enabling and setEventDispatcher
 * may come in either order, since the target is looked up anew for each sample.
 */
#include "platform/AccelerometerDispatcher.h"

#include "base/Log.h"
#include "event/EventDispatcher.h"
#include "host/input/MotionManager.h"
#include "host/device/Screen.h"

namespace gx {

namespace {
AccelerometerDispatcher* s_sharedDispatcher = nullptr;
} // namespace

AccelerometerDispatcher* AccelerometerDispatcher::getInstance() {
    if (!s_sharedDispatcher)
        s_sharedDispatcher = new AccelerometerDispatcher();
    return s_sharedDispatcher;
}

void AccelerometerDispatcher::destroyInstance() {
    delete s_sharedDispatcher;
    s_sharedDispatcher = nullptr;
}

AccelerometerDispatcher::AccelerometerDispatcher()
    : _acceleration(new Acceleration()), _motionManager(new host::MotionManager()) {
    _motionManager->setAccelerometerUpdateInterval(0.02);
}

AccelerometerDispatcher::~AccelerometerDispatcher() {
    // Comes first because the handler captured this and writes through _acceleration, which is
    // deleted below.
    _motionManager->stopAccelerometerUpdates();
    // The destructor is public, so a direct delete must also clear the shared pointer, or
    // getInstance would hand out a dead object.
    if (s_sharedDispatcher == this)
        s_sharedDispatcher = nullptr;
    delete _acceleration;
    if (_eventDispatcher)
        _eventDispatcher->release();
}

void AccelerometerDispatcher::setAccelerometerEnabled(bool isEnabled) {
    if (isEnabled) {
        _motionManager->startAccelerometerUpdates(
            [this](const host::AccelerometerData& sample) { accelerometer(sample); });
    } else {
        _motionManager->stopAccelerometerUpdates();
    }
}

void AccelerometerDispatcher::setAccelerometerInterval(float interval) {
    _motionManager->setAccelerometerUpdateInterval(interval);
}

void AccelerometerDispatcher::setEventDispatcher(EventDispatcher* dispatcher) {
    if (dispatcher == _eventDispatcher)
        return;
    // Retained before the old one is released, in case that release drops the last other reference
    // to the new one.
    if (dispatcher)
        dispatcher->retain();
    if (_eventDispatcher)
        _eventDispatcher->release();
    _eventDispatcher = dispatcher;
}

void AccelerometerDispatcher::accelerometer(const host::AccelerometerData& sample) {
    _acceleration->x = sample.x;
    _acceleration->y = sample.y;
    _acceleration->z = sample.z;
    _acceleration->timestamp = sample.timestamp;

    // The device's axes turned to the way the interface is held.
    const double x0 = _acceleration->x;
    switch (host::Screen::main().statusBarOrientation()) {
    case host::kOrientationPortrait:
        break;
    case host::kOrientationPortraitUpsideDown:
        _acceleration->x = -_acceleration->y;
        _acceleration->y = -x0;
        break;
    case host::kOrientationLandscapeRight:
        // The old y is read before y is overwritten, and x0 supplies the old x: (0.2, -0.9)
        // becomes (0.9, 0.2).
        _acceleration->x = -_acceleration->y;
        _acceleration->y = x0;
        break;
    case host::kOrientationLandscapeLeft:
        // The opposite quarter turn: (0.2, -0.9) becomes (-0.9, -0.2).
        _acceleration->x = _acceleration->y;
        _acceleration->y = -x0;
        break;
    // Any other orientation value drops the sample; no event is sent for it.
    default:
        log("Assert failed: unknown orientation");
        return;
    }

    if (!_eventDispatcher)
        return;
    // The event lives on the stack and ends with this call, so a listener must copy what it wants
    // to keep.
    EventAcceleration event(*_acceleration);
    _eventDispatcher->dispatchEvent(&event);
}

} // namespace gx
