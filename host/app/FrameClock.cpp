#include "host/app/FrameClock.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace host {

namespace {

// An hour per frame is far beyond any sane interval and keeps the int in range.
constexpr double kMaxRefreshes = 3600.0 * FrameClock::kRefreshRate;
// With vsync the swap should do the waiting; the sleep only catches a swap that did not.
constexpr double kVsyncSlack = 0.002;

} // namespace

int FrameClock::framesForInterval(double seconds) {
    double refreshes = seconds * kRefreshRate;
    if (!(refreshes >= 1.0))
        return 1;
    if (refreshes > kMaxRefreshes)
        return static_cast<int>(kMaxRefreshes);
    return static_cast<int>(refreshes);
}

double FrameClock::now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void FrameClock::setPacing(Pacing pacing, double fixedDt) {
    pacing_ = pacing;
    fixedDt_ = fixedDt > 0.0 ? fixedDt : 1.0 / kRefreshRate;
    dueSet_ = false;
    if (pacing_ == Pacing::Deterministic)
        last_ = 0.0;
}

void FrameClock::rearm() {
    if (pacing_ != Pacing::Deterministic)
        last_ = now() - period();
    dueSet_ = false;
}

void FrameClock::start(Callback callback) {
    if (!callback) {
        stop();
        return;
    }
    if (!callback_)
        rearm();
    callback_ = std::make_shared<Callback>(std::move(callback));
}

void FrameClock::stop() {
    callback_.reset();
}

void FrameClock::setFrameInterval(int refreshes) {
    interval_ = refreshes < 1 ? 1 : refreshes;
}

void FrameClock::setActive(bool active) {
    if (active && !active_)
        rearm();
    active_ = active;
}

bool FrameClock::tick() {
    double dt = fixedDt_;
    if (pacing_ == Pacing::Deterministic) {
        if (!callback_ || !active_)
            return false;
        last_ += fixedDt_;
    } else {
        // The display keeps refreshing while nothing is called, so an inactive
        // application still waits here rather than spinning.
        double t = now();
        if (!dueSet_) {
            due_ = t;
            dueSet_ = true;
        }
        double wakeAt = pacing_ == Pacing::Vsync ? due_ - kVsyncSlack : due_;
        if (t < wakeAt) {
            std::this_thread::sleep_for(std::chrono::duration<double>(wakeAt - t));
            t = now();
        }
        due_ += period();
        if (due_ < t)
            due_ = t + period(); // fell behind by more than a frame: do not queue up frames
        if (!callback_ || !active_)
            return false;
        dt = t - last_;
        last_ = t;
    }
    ++frames_;
    // The callback may stop or restart the clock; keep this one alive while it runs.
    std::shared_ptr<Callback> callback = callback_;
    (*callback)(dt);
    return true;
}

} // namespace host
