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
    _pacing = pacing;
    _fixedDt = fixedDt > 0.0 ? fixedDt : 1.0 / kRefreshRate;
    _dueSet = false;
    if (_pacing == Pacing::Deterministic)
        _last = 0.0;
}

void FrameClock::rearm() {
    if (_pacing != Pacing::Deterministic)
        _last = now() - period();
    _dueSet = false;
}

void FrameClock::start(Callback callback) {
    if (!callback) {
        stop();
        return;
    }
    if (!_callback)
        rearm();
    _callback = std::make_shared<Callback>(std::move(callback));
}

void FrameClock::stop() {
    _callback.reset();
}

void FrameClock::setFrameInterval(int refreshes) {
    _interval = refreshes < 1 ? 1 : refreshes;
}

void FrameClock::setActive(bool active) {
    if (active && !_active)
        rearm();
    _active = active;
}

bool FrameClock::tick() {
    double dt = _fixedDt;
    if (_pacing == Pacing::Deterministic) {
        if (!_callback || !_active)
            return false;
        _last += _fixedDt;
    } else {
        // The display keeps refreshing while nothing is called, so an inactive
        // application still waits here rather than spinning.
        double t = now();
        if (!_dueSet) {
            _due = t;
            _dueSet = true;
        }
        double wakeAt = _pacing == Pacing::Vsync ? _due - kVsyncSlack : _due;
        if (t < wakeAt) {
            std::this_thread::sleep_for(std::chrono::duration<double>(wakeAt - t));
            t = now();
        }
        _due += period();
        if (_due < t)
            _due = t + period(); // fell behind by more than a frame: do not queue up frames
        if (!_callback || !_active)
            return false;
        dt = t - _last;
        _last = t;
    }
    ++_frames;
    // The callback may stop or restart the clock; keep this one alive while it runs.
    std::shared_ptr<Callback> callback = _callback;
    (*callback)(dt);
    return true;
}

} // namespace host
