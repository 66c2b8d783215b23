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
    Pacing pacing() const { return pacing_; }
    double fixedDt() const { return fixedDt_; }

    // Starts calling back at the next tick; a running clock keeps its last frame time.
    void start(Callback callback);
    void stop();
    bool isRunning() const { return callback_ != nullptr; }

    void setFrameInterval(int refreshes);
    int frameInterval() const { return interval_; }
    void setAnimationInterval(double seconds) { setFrameInterval(framesForInterval(seconds)); }
    double period() const { return interval_ / kRefreshRate; }

    // While inactive ticks call nothing; becoming active again re-arms the last
    // frame time one period back, so the first dt is one period, not the pause.
    void setActive(bool active);
    bool isActive() const { return active_; }

    // Waits for the next frame as the pacing says and calls back when running and
    // active; answers whether it called.
    bool tick();

    double timestamp() const { return last_; }
    std::uint64_t framesDelivered() const { return frames_; }

private:
    static double now();
    void rearm();

    Pacing pacing_ = Pacing::Timer;
    double fixedDt_ = 1.0 / kRefreshRate;
    int interval_ = 1;
    bool active_ = true;
    std::shared_ptr<Callback> callback_;
    double last_ = 0.0;
    double due_ = 0.0;
    bool dueSet_ = false;
    std::uint64_t frames_ = 0;
};

} // namespace host
