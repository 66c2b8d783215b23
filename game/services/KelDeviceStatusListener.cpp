/*
 * Passes device events on to the script side, with one replaceable listener for each sort of
 * event. After init, memory warnings and life-cycle changes come in through the Director's
 * dispatcher, while orientations are pushed in by setScreenOrientation. The dispatcher's handlers
 * hold a pointer to this object, so they must be removed before it goes away.
 */
#include "game/services/KelDeviceStatusListener.h"

#include <new>

#include "director/Director.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"

namespace {

const char* const kMemoryWarningEvent = "DEVICE_RECEIVE_MEMORY_WARNING";
const char* const kLifecycleEvent = "DEVICE_LIFECYCLE_CHANGED";

KelDeviceStatusListener* s_deviceStatusListener = nullptr;

} // namespace

KelDeviceStatusListener* KelDeviceStatusListener::getInstance() {
    // Made on first use. The nothrow form gives null when memory runs out, so the result can be
    // null.
    if (s_deviceStatusListener == nullptr)
        s_deviceStatusListener = new (std::nothrow) KelDeviceStatusListener();
    return s_deviceStatusListener;
}

void KelDeviceStatusListener::destroyInstance() {
    if (s_deviceStatusListener == nullptr)
        return;
    KelDeviceStatusListener* listener = s_deviceStatusListener;
    // The pointer is emptied before the release, so a getInstance call made meanwhile creates a
    // new object instead of returning this one.
    s_deviceStatusListener = nullptr;
    listener->release();
}

KelDeviceStatusListener::~KelDeviceStatusListener() {
    // The handlers registered by init capture this and would otherwise be left with a dangling
    // pointer.
    clear();
}

void KelDeviceStatusListener::init() {
    // No earlier registration is checked for, so each call of init registers the two handlers
    // again; clear comes first if it has to run twice.
    gx::EventDispatcher* dispatcher = gx::Director::getInstance()->getEventDispatcher();
    // Each listener is called through a copy: a script's listener may replace or remove itself.
    dispatcher->addCustomEventListener(kMemoryWarningEvent, [this](gx::EventCustom*) {
        if (const MemoryWarningListener listener = _memoryWarningListener)
            listener();
    });
    dispatcher->addCustomEventListener(kLifecycleEvent, [this](gx::EventCustom* event) {
        // The event's user data must point to an int that is alive during the dispatch; an event
        // without data is ignored.
        const int* value = static_cast<const int*>(event->getUserData());
        if (value == nullptr)
            return;
        if (const LifecycleListener listener = _lifecycleListener)
            listener(*value);
    });
}

void KelDeviceStatusListener::clear() {
    gx::EventDispatcher* dispatcher = gx::Director::getInstance()->getEventDispatcher();
    // Removal goes by event name, so handlers that other code registered under these names go too.
    dispatcher->removeCustomEventListeners(kMemoryWarningEvent);
    dispatcher->removeCustomEventListeners(kLifecycleEvent);
}

void KelDeviceStatusListener::setScreenOrientation(int orientation) {
    if (orientation == _screenOrientation)
        return;
    // Stored before the call, so a listener that asks getScreenOrientation sees the new value, and
    // one that sets the same value again returns at once. The field starts at 0: a first report of
    // 0 is not told, a following 1 is.
    _screenOrientation = orientation;
    if (const OrientationListener listener = _orientationListener)
        listener(orientation);
}

void KelDeviceStatusListener::addScreenOrientationEventListener(const OrientationListener& listener) {
    // Replaces the earlier listener. The current orientation is not reported to the new one; it
    // hears of the next change.
    _orientationListener = listener;
}

void KelDeviceStatusListener::removeScreenOrientationEventListener() {
    _orientationListener = nullptr;
}

void KelDeviceStatusListener::addReceiveMemoryWarningEventListener(const MemoryWarningListener& listener) {
    _memoryWarningListener = listener;
}

void KelDeviceStatusListener::removeReceiveMemoryWarningEventListener() {
    // An empty function tests false in the handler, which stays registered and then does nothing.
    _memoryWarningListener = nullptr;
}

void KelDeviceStatusListener::addLifecycleEventListener(const LifecycleListener& listener) {
    _lifecycleListener = listener;
}

void KelDeviceStatusListener::removeLifecycleEventListener() {
    _lifecycleListener = nullptr;
}
