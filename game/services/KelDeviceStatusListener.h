#pragma once

#include <functional>

#include "base/BindingAnnotations.h"
#include "base/Ref.h"

// Holds one listener each for the screen orientation, memory warnings and the
// application's life cycle. The shell reports orientations; memory warnings and life-cycle
// changes arrive as the custom events "DEVICE_RECEIVE_MEMORY_WARNING" and
// "DEVICE_LIFECYCLE_CHANGED" (1 will resign active, 2 did become active, 3 will enter
// foreground, 4 did enter background). Main thread only.
class KelDeviceStatusListener : public gx::Ref {
public:
    using OrientationListener = std::function<void(int orientation)>;
    using MemoryWarningListener = std::function<void()>;
    using LifecycleListener = std::function<void(int lifecycle)>;

    static KelDeviceStatusListener* getInstance();
    static void destroyInstance();
    ~KelDeviceStatusListener() override;

    // Listens for the two custom events on the Director's event dispatcher.
    GX_SCRIPT_REFUSED(
        "the game's own start-up, made once; set the listeners with addLifecycleEventListener and the like")
    void init();
    // Removes every listener of those two custom events from the dispatcher.
    void clear();

    // A new value is stored and told to the orientation listener; an equal one does nothing.
    void setScreenOrientation(int orientation);
    int getScreenOrientation() const { return _screenOrientation; }

    void addScreenOrientationEventListener(const OrientationListener& listener);
    void removeScreenOrientationEventListener();
    void addReceiveMemoryWarningEventListener(const MemoryWarningListener& listener);
    void removeReceiveMemoryWarningEventListener();
    void addLifecycleEventListener(const LifecycleListener& listener);
    void removeLifecycleEventListener();

private:
    KelDeviceStatusListener() = default;

    OrientationListener _orientationListener;
    MemoryWarningListener _memoryWarningListener;
    LifecycleListener _lifecycleListener;
    int _screenOrientation = 0;
};
