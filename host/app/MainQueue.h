#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace host {

class MainQueue;

// A repeating (or one-shot) run-loop timer on the main queue. Its fire date may be moved:
// the distant future pauses it, a date at or before now fires it at the next drain.
class RunLoopTimer {
public:
    bool isValid() const { return _valid; }
    void invalidate() { _valid = false; }
    double fireDate() const { return _fireDate; }
    void setFireDate(double date) { _fireDate = date; }
    double interval() const { return _interval; }

private:
    friend class MainQueue;
    std::function<void(RunLoopTimer&)> _action;
    double _interval = 0.0;
    double _fireDate = 0.0;
    bool _repeats = false;
    bool _valid = true;
};

// A dispatch timer source: made suspended, armed with a start, an interval and a leeway,
// given a handler, then resumed; cancel stops it for good. A source on a global queue runs
// its handler as one step of the main queue's timeline, which only hands its work on.
class TimerSource {
public:
    void setTimer(double start, double interval, double leeway = 0.0);
    void setHandler(std::function<void()> handler) { _handler = std::move(handler); }
    void resume() { _resumed = true; }
    void cancel() { _cancelled = true; }
    bool isCancelled() const { return _cancelled; }
    bool onGlobalQueue() const { return _global; }

private:
    friend class MainQueue;
    std::function<void()> _handler;
    double _next = 0.0;
    double _interval = 0.0;
    bool _armed = false;
    bool _resumed = false;
    bool _cancelled = false;
    bool _global = false;
};

// The main thread's queue and its clock: work posted from any thread, work after a delay,
// run-loop timers and timer sources, all run by drain() on the main thread in the order of
// their due time (then of posting). The clock is the monotonic clock, an outside time
// (the frame clock of a deterministic run) or a virtual clock that tests advance.
class MainQueue {
public:
    static constexpr double kDistantFuture = std::numeric_limits<double>::infinity();

    MainQueue();
    ~MainQueue();
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

    // The application's queue (made on first use).
    static MainQueue& main();

    double now() const;
    // The clock: null goes back to the monotonic clock.
    void setTimeSource(std::function<double()> source);
    // A virtual clock that starts at `start` and moves only by advance().
    void useVirtualClock(double start = 0.0);
    bool hasVirtualClock() const { return _virtual; }
    // The clock is a virtual or outside one (a deterministic run), not the monotonic clock.
    bool hasOutsideClock() const { return _virtual || _source != nullptr; }
    // Moves the virtual clock by `seconds`, running everything that falls due on the way at
    // its own time, in order.
    void advance(double seconds);

    // Thread-safe.
    void async(std::function<void()> work);
    void after(double seconds, std::function<void()> work);

    std::shared_ptr<RunLoopTimer> scheduleTimer(double interval, bool repeats,
                                                std::function<void(RunLoopTimer&)> action);
    // A suspended source; globalQueue says its handler stands for a global queue's.
    std::shared_ptr<TimerSource> makeTimerSource(bool globalQueue = false);

    // Runs what is due now; work posted while draining waits for the next drain, so a
    // step that posts itself cannot starve the frame. Answers how much ran.
    int drain();
    // The earliest time something is due, or kDistantFuture.
    double nextDue() const;
    // Nothing due, ever: no posted work and no timer or source that will fire.
    bool isIdle() const;
    // Drops all posted work, timers and sources (a test's end).
    void clear();

private:
    struct Work {
        double due;
        std::uint64_t sequence;
        std::function<void()> run;
    };

    void post(double due, std::function<void()> work);
    std::vector<Work> takeDue(double time);
    bool runTimers(double time);

    mutable std::mutex _mutex;
    std::vector<Work> _work;
    std::uint64_t _sequence = 0;
    std::vector<std::shared_ptr<RunLoopTimer>> _timers;
    std::vector<std::shared_ptr<TimerSource>> _sources;
    std::function<double()> _source;
    bool _virtual = false;
    double _virtualNow = 0.0;
};

} // namespace host
