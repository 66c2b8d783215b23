#pragma once

#include <memory>

namespace host {
class FrameClock;
class NotificationCenter;
} // namespace host

namespace gx {

// The display link's client: once per frame it makes the GL view's context current
// and runs the Director's main loop with the time since the previous frame. It stops
// calling while the application is inactive; the clock re-arms its last frame time
// when the application becomes active again, so the first delta is one interval.
class DirectorCaller {
public:
    // Created on first use; it observes the application's activity from then on.
    static DirectorCaller* getInstance();
    // Stops the loop and forgets the shared caller.
    static void destroy();

    // (Re)starts the display link with the current interval.
    void startMainLoop();
    void stopMainLoop();
    // Display refreshes per frame for an interval in seconds (anything below one refresh
    // is one); then starts the loop as startMainLoop does.
    void setAnimationInterval(double seconds);
    int getInterval() const { return _interval; }
    bool isAppActive() const { return _isAppActive; }

    // One frame: nothing while the application is inactive.
    void doCaller(double dt);

    // The display link: the host application's frame clock, or the caller's own when no
    // host application runs.
    host::FrameClock& clock();

private:
    DirectorCaller();
    ~DirectorCaller();
    DirectorCaller(const DirectorCaller&) = delete;
    DirectorCaller& operator=(const DirectorCaller&) = delete;

    host::NotificationCenter& _center;
    std::unique_ptr<host::FrameClock> _ownClock;
    int _interval = 1;
    bool _isAppActive = true;
};

} // namespace gx
