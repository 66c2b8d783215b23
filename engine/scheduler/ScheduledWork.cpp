#include "scheduler/ScheduledWork.h"

#include <utility>

#include "base/Log.h"
#include "scheduler/SchedulerFunctionQueue.h"

namespace gx {

namespace {

const char* const kWorkKey = "ScheduledWork";

// Travels with a queued function: destroyed without having run, it runs the drop handler.
// The queue destroys what it drops on the main thread, so the handler runs there.
class DropNotice {
public:
    explicit DropNotice(std::function<void()> onDropped) : _onDropped(std::move(onDropped)) {}
    ~DropNotice() {
        if (!_ran && _onDropped)
            _onDropped();
    }
    void markRun() { _ran = true; }

private:
    std::function<void()> _onDropped;
    bool _ran = false;
};

} // namespace

ScheduledWork::~ScheduledWork() {
    stop();
}

bool ScheduledWork::start(const char* caller, const gxSchedulerFunc& callback, float interval,
                          unsigned int repeat, float delay, Scheduler* scheduler, bool paused) {
    if (!scheduler)
        scheduler = Scheduler::getMain();
    if (!scheduler) {
        log("%s: no scheduler to run on", caller);
        return false;
    }
    if (_scheduler.get() != scheduler)
        stop();
    _scheduler.reset(scheduler);
    scheduler->schedule(callback, this, interval, repeat, delay, paused, kWorkKey);
    return true;
}

void ScheduledWork::pause() {
    if (_scheduler)
        _scheduler->pauseTarget(this);
}

void ScheduledWork::resume() {
    if (_scheduler)
        _scheduler->resumeTarget(this);
}

void ScheduledWork::stop() {
    if (!_scheduler)
        return;
    // Taken out first: the scheduler's end (its last reference may be this one) finds no handle
    // that still names it.
    const RefPtr<Scheduler> scheduler = std::move(_scheduler);
    _scheduler.reset();
    scheduler->unschedule(kWorkKey, this);
}

bool ScheduledWork::isScheduled() const {
    return _scheduler && _scheduler->isScheduled(kWorkKey, const_cast<ScheduledWork*>(this));
}

ScheduledWork::Queue ScheduledWork::queueOf(Scheduler* scheduler) {
    if (!scheduler)
        scheduler = Scheduler::getMain();
    return scheduler ? Queue(scheduler->getFunctionQueue()) : Queue();
}

bool ScheduledWork::performOnMain(std::function<void()> function) {
    const Queue queue = queueOf();
    if (!queue)
        return false;
    queue.push(std::move(function));
    return true;
}

void ScheduledWork::Queue::push(std::function<void()> function, std::function<void()> onDropped) const {
    if (!_queue || !function)
        return;
    if (!onDropped) {
        _queue->push(std::move(function));
        return;
    }
    // Queued functions are copied: the notice is shared, and fires when the last copy goes.
    // No copy stays here: the last one must go where the queue destroys it, on the main thread.
    _queue->push(
        [notice = std::make_shared<DropNotice>(std::move(onDropped)), function = std::move(function)] {
            notice->markRun();
            function();
        });
}

} // namespace gx
