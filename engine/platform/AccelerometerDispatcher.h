#pragma once

#include <memory>

#include "event/EventAcceleration.h"

namespace host {
class MotionManager;
struct AccelerometerData;
} // namespace host

namespace gx {

class EventDispatcher;

// Turns the motion manager's accelerometer readings into acceleration events, with the
// axes turned to the status bar's interface orientation. One shared instance.
class AccelerometerDispatcher {
public:
    static AccelerometerDispatcher* getInstance();
    // Stops the updates and forgets the instance; the next getInstance makes a new one.
    static void destroyInstance();

    ~AccelerometerDispatcher();

    // Readings arrive, on the thread that feeds the motion source, only while enabled.
    void setAccelerometerEnabled(bool isEnabled);
    void setAccelerometerInterval(float interval);

    // Where the events go: the Director's event dispatcher (retained). Without one,
    // readings are dropped.
    void setEventDispatcher(EventDispatcher* dispatcher);
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }

    // One reading: remapped and dispatched (public so the platform's handler reaches it).
    void accelerometer(const host::AccelerometerData& sample);

    const host::MotionManager& getMotionManager() const { return *_motionManager; }

private:
    AccelerometerDispatcher();
    AccelerometerDispatcher(const AccelerometerDispatcher&) = delete;
    AccelerometerDispatcher& operator=(const AccelerometerDispatcher&) = delete;

    Acceleration* _acceleration = nullptr;
    std::unique_ptr<host::MotionManager> _motionManager;
    EventDispatcher* _eventDispatcher = nullptr;
};

} // namespace gx
