#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace host {

// One accelerometer reading in g along the device's axes, with the sensor's time in seconds.
struct AccelerometerData {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;
};

// Stands in for the phone's motion manager. There is no sensor: readings come from
// injectAccelerometerData, which hands each one, on the injecting thread, to every
// manager whose accelerometer updates are running.
class MotionManager {
public:
    using AccelerometerHandler = std::function<void(const AccelerometerData&)>;

    MotionManager();
    ~MotionManager();
    MotionManager(const MotionManager&) = delete;
    MotionManager& operator=(const MotionManager&) = delete;

    // Seconds between readings the caller would like; kept, not enforced on injection.
    void setAccelerometerUpdateInterval(double seconds);
    double accelerometerUpdateInterval() const;

    // Replaces a running handler. An empty handler stops the updates.
    void startAccelerometerUpdates(AccelerometerHandler handler);
    void stopAccelerometerUpdates();
    bool isAccelerometerActive() const;

    // The sensor: the number of managers that received the reading.
    static int injectAccelerometerData(const AccelerometerData& data);

    struct State; // shared with the injection registry

private:
    std::shared_ptr<State> _state;
};

} // namespace host
