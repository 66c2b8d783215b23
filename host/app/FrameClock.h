#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace host {

// The display link: calls its callback once per frame of a 60 Hz display
// divided by the frame interval. Timer paces with a sleep; Vsync leaves the
// pacing to the window's buffer swap and only sleeps when the swap did not
// wait; Deterministic never sleeps and hands out a fixed dt.
class FrameClock {
public:
    enum class Pacing { Timer, Vsync, Deterministic };
    using Callback = std::function<void(double dt)>;

    static constexpr double kRefreshRate = 60.0;

    // Display refreshes per frame for an interval in seconds; anything below one refresh is one.
    static int framesForInterval(double seconds);

    void setPacing(Pacing pacing, double fixedDt = 1.0 / kRefreshRate);
    Pacing pacing() const { return _pacing; }
    double fixedDt() const { return _fixedDt; }

    // Starts calling back at the next tick; a running clock keeps its last frame time.
    void start(Callback callback);
    void stop();
    bool isRunning() const { return _callback != nullptr; }

    void setFrameInterval(int refreshes);
    int frameInterval() const { return _interval; }
    void setAnimationInterval(double seconds) { setFrameInterval(framesForInterval(seconds)); }
    double period() const { return _interval / kRefreshRate; }

    // While inactive ticks call nothing; becoming active again re-arms the last
    // frame time one period back, so the first dt is one period, not the pause.
    void setActive(bool active);
    bool isActive() const { return _active; }

    // Waits for the next frame as the pacing says and calls back when running and
    // active; answers whether it called.
    bool tick();

    double timestamp() const { return _last; }
    std::uint64_t framesDelivered() const { return _frames; }

private:
    static double now();
    void rearm();

    Pacing _pacing = Pacing::Timer;
    double _fixedDt = 1.0 / kRefreshRate;
    int _interval = 1;
    bool _active = true;
    std::shared_ptr<Callback> _callback;
    double _last = 0.0;
    double _due = 0.0;
    bool _dueSet = false;
    std::uint64_t _frames = 0;
};

} // namespace host
