#pragma once

#include <functional>
#include <memory>

#include "base/RefPtr.h"
#include "scheduler/Scheduler.h"

namespace gx {

class SchedulerFunctionQueue;

// The one handle for work an engine or game object puts on a scheduler: a timer, or results
// handed back to the main thread. A timer keeps the scheduler it was put on and is taken off
// there, by stop() or at the handle's end, whichever scheduler the Director runs meanwhile (a
// script may give it another and step or drop the old one). The timer's target is the handle
// itself, so one owner may have several and none clashes with the owner's own timers.
// Main thread, except Queue::push.
class ScheduledWork {
public:
    ScheduledWork() = default;
    ~ScheduledWork();

    // Puts the callback on the scheduler (the main one when null), taking the timer off the
    // scheduler it was on before. False, with a log line naming the caller, without one.
    bool start(const char* caller, const gxSchedulerFunc& callback, float interval,
               unsigned int repeat = Scheduler::REPEAT_FOREVER, float delay = 0.0f,
               Scheduler* scheduler = nullptr, bool paused = false);
    // Takes the timer off the scheduler it was put on and lets go of that scheduler. Safe from
    // the timer's own callback.
    void stop();
    // Pauses or resumes the timer where it is.
    void pause();
    void resume();
    // Whether the timer is still on its scheduler: a Director's reset takes every timer off.
    bool isScheduled() const;
    // Whether it is scheduled on the scheduler the Director runs now.
    bool isOnMain() const { return isScheduled() && _scheduler.get() == Scheduler::getMain(); }
    Scheduler* getScheduler() const { return _scheduler.get(); }

    // A scheduler's main-thread queue, taken on the main thread when work is handed to a
    // worker: the worker's results come back through it, never through the queue of the moment.
    // Copyable; push works from any thread.
    class Queue {
    public:
        Queue() = default;
        explicit operator bool() const { return _queue != nullptr; }
        // Queues the function. When the queue drops it unrun (its scheduler went, a script
        // emptied it), onDropped runs instead, on the main thread, as the function is destroyed.
        void push(std::function<void()> function, std::function<void()> onDropped = nullptr) const;
        SchedulerFunctionQueue* get() const { return _queue.get(); }

    private:
        friend class ScheduledWork;
        explicit Queue(std::shared_ptr<SchedulerFunctionQueue> queue) : _queue(std::move(queue)) {}
        std::shared_ptr<SchedulerFunctionQueue> _queue;
    };
    // Main thread: the queue of the scheduler (the main one when null); empty without one.
    static Queue queueOf(Scheduler* scheduler = nullptr);
    // Main thread: runs the function at the main scheduler's next update; false without one.
    static bool performOnMain(std::function<void()> function);

private:
    ScheduledWork(const ScheduledWork&) = delete;
    ScheduledWork& operator=(const ScheduledWork&) = delete;

    RefPtr<Scheduler> _scheduler;
};

} // namespace gx
