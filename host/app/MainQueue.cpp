/*
 * Runs posted work, run-loop timers and timer sources on one timeline, against a monotonic,
 * supplied or virtual clock. Posting appends under the mutex; drain repeatedly picks the earliest
 * due entry across the three lists and runs it with the mutex released, so callbacks can post or
 * schedule more. The mutex does not cover timers and sources, which belong to the draining thread.
 * In virtual mode advance steps the clock from one due time to the next, draining at each.
 */
#include "host/app/MainQueue.h"

#include <algorithm>
#include <chrono>
#include <unordered_set>

namespace host {

void TimerSource::setTimer(double start, double interval, double leeway) {
    (void)leeway; // the queue fires on time; a leeway only permits lateness
    // Arming alone does not fire: drain also needs a handler, a resume and no cancel. Calling this
    // again re-arms a one-shot source, which drain disarms as it fires.
    _next = start;
    _interval = interval;
    _armed = true;
}

MainQueue::MainQueue() = default;
MainQueue::~MainQueue() = default;

MainQueue& MainQueue::main() {
    static MainQueue queue;
    return queue;
}

double MainQueue::now() const {
    if (_virtual)
        return _virtualNow;
    if (_source)
        return _source();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void MainQueue::setTimeSource(std::function<double()> source) {
    _source = std::move(source);
    _virtual = false;
}

void MainQueue::useVirtualClock(double start) {
    _virtual = true;
    _virtualNow = start;
}

void MainQueue::advance(double seconds) {
    if (!_virtual)
        return;
    // From 10, advance(1) with a repeating 0.4 timer due at 10.4 drains at 10.4, at 10.8 and
    // finally at the target 11, so callbacks see their own due time in now().
    double target = _virtualNow + std::max(0.0, seconds);
    for (;;) {
        double due = nextDue();
        if (due > target)
            break;
        // Work from async is due at minus infinity and overdue entries lie in the past; max keeps
        // them from turning the clock back.
        _virtualNow = std::max(_virtualNow, due);
        drain();
    }
    _virtualNow = target;
    drain();
}

void MainQueue::post(double due, std::function<void()> work) {
    std::lock_guard<std::mutex> lock(_mutex);
    // The sequence is taken under the same lock as the append: it breaks ties and tells drain what
    // was posted before it began.
    _work.push_back(Work{due, _sequence++, std::move(work)});
}

void MainQueue::async(std::function<void()> work) {
    // Due at once: the earliest time keeps posted work in posting order ahead of timers.
    post(-kDistantFuture, std::move(work));
}

void MainQueue::after(double seconds, std::function<void()> work) {
    post(now() + std::max(0.0, seconds), std::move(work));
}

std::shared_ptr<RunLoopTimer> MainQueue::scheduleTimer(double interval, bool repeats,
                                                       std::function<void(RunLoopTimer&)> action) {
    auto timer = std::make_shared<RunLoopTimer>();
    timer->_action = std::move(action);
    timer->_interval = std::max(0.0, interval);
    timer->_repeats = repeats;
    timer->_fireDate = now() + timer->_interval;
    _timers.push_back(timer);
    return timer;
}

std::shared_ptr<TimerSource> MainQueue::makeTimerSource(bool globalQueue) {
    auto source = std::make_shared<TimerSource>();
    source->_global = globalQueue;
    _sources.push_back(source);
    return source;
}

double MainQueue::nextDue() const {
    double due = kDistantFuture;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (const Work& w : _work)
            due = std::min(due, w.due);
    }
    for (const auto& t : _timers)
        if (t->_valid)
            due = std::min(due, t->_fireDate);
    // The same conditions as in drain; if they differed, advance could keep finding a due source
    // that drain does not run.
    for (const auto& s : _sources)
        if (s->_armed && s->_resumed && !s->_cancelled && s->_handler)
            due = std::min(due, s->_next);
    return due;
}

bool MainQueue::isIdle() const {
    return nextDue() == kDistantFuture;
}

void MainQueue::clear() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _work.clear();
    }
    _timers.clear();
    _sources.clear();
}

int MainQueue::drain() {
    // One reading of the clock serves the whole drain, so a slow callback does not make more
    // entries due.
    double time = now();
    std::uint64_t limit;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        limit = _sequence;
    }
    // A timer or source fires at most once per drain, even if its callback moves its date back to
    // now.
    std::unordered_set<const void*> fired;
    int ran = 0;
    for (;;) {
        // The earliest due thing among posted work (from before this drain), timers and
        // sources that have not fired in this drain.
        enum class Kind { None, Work, Timer, Source } kind = Kind::None;
        double best = kDistantFuture;
        std::size_t index = 0;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            for (std::size_t i = 0; i < _work.size(); ++i) {
                const Work& w = _work[i];
                if (w.sequence < limit && w.due <= time &&
                    (kind == Kind::None || w.due < best ||
                     (w.due == best && kind == Kind::Work && w.sequence < _work[index].sequence))) {
                    kind = Kind::Work;
                    best = w.due;
                    index = i;
                }
            }
        }
        // The strict comparison gives ties to posted work, then timers, then sources, and within a
        // list to the one made first.
        for (std::size_t i = 0; i < _timers.size(); ++i) {
            const auto& t = _timers[i];
            if (t->_valid && t->_fireDate <= time && !fired.count(t.get()) &&
                (kind == Kind::None || t->_fireDate < best)) {
                kind = Kind::Timer;
                best = t->_fireDate;
                index = i;
            }
        }
        for (std::size_t i = 0; i < _sources.size(); ++i) {
            const auto& s = _sources[i];
            if (s->_armed && s->_resumed && !s->_cancelled && s->_handler && s->_next <= time &&
                !fired.count(s.get()) && (kind == Kind::None || s->_next < best)) {
                kind = Kind::Source;
                best = s->_next;
                index = i;
            }
        }
        if (kind == Kind::None)
            break;
        ++ran;
        if (kind == Kind::Work) {
            std::function<void()> run;
            {
                std::lock_guard<std::mutex> lock(_mutex);
                // Posts from other threads since the scan only append, so index still points at
                // the chosen item.
                run = std::move(_work[index].run);
                _work.erase(_work.begin() + static_cast<std::ptrdiff_t>(index));
            }
            if (run)
                run();
        } else if (kind == Kind::Timer) {
            std::shared_ptr<RunLoopTimer> timer = _timers[index];
            fired.insert(timer.get());
            // The next date is set before the action runs, so the action can move it or invalidate
            // the timer. Missed firings collapse: date 1.0, interval 0.5 and time 2.2 give one
            // call and a next date of 2.5.
            if (timer->_repeats && timer->_interval > 0.0) {
                double date = timer->_fireDate;
                while (date <= time)
                    date += timer->_interval;
                timer->_fireDate = date;
            } else {
                timer->_valid = false;
            }
            if (timer->_action)
                timer->_action(*timer);
        } else {
            std::shared_ptr<TimerSource> source = _sources[index];
            fired.insert(source.get());
            if (source->_interval > 0.0) {
                while (source->_next <= time)
                    source->_next += source->_interval;
            } else {
                source->_armed = false;
            }
            // A copy, so the handler may replace itself through setHandler while it runs.
            std::function<void()> handler = source->_handler;
            handler();
        }
    }
    _timers.erase(std::remove_if(_timers.begin(), _timers.end(),
                                 [](const std::shared_ptr<RunLoopTimer>& t) { return !t->_valid; }),
                  _timers.end());
    // A fired one-shot timer was dropped above, but a fired one-shot source stays unless
    // cancelled, since setTimer can arm it again.
    _sources.erase(std::remove_if(_sources.begin(), _sources.end(),
                                  [](const std::shared_ptr<TimerSource>& s) { return s->_cancelled; }),
                   _sources.end());
    return ran;
}

} // namespace host
