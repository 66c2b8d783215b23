#pragma once

#include <climits>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/BindingAnnotations.h"
#include "base/Ref.h"
#include "scheduler/Timer.h"

namespace gx {

class SchedulerFunctionQueue;
class SchedulerScriptHandlerEntry;

// The engine's clock for main-thread work: per-frame updates ordered by priority,
// timers per target, script timers and the main-thread function queue. Targets are
// opaque pointers; the scheduler never retains or inspects them. Main thread only,
// except the two function-queue operations.
class Scheduler : public Ref {
public:
    // One below the largest unsigned 32-bit value: the repeat count of an endless timer.
    static constexpr unsigned int REPEAT_FOREVER = 0xFFFFFFFEu;
    // The action manager's priority, below every other update.
    static constexpr int PRIORITY_SYSTEM = INT_MIN;

    Scheduler();
    ~Scheduler() override;

    float getTimeScale() const { return _timeScale; }
    // A finite value is taken as given: 0 stops scheduled time, a negative one runs it
    // backwards. Infinity or NaN is refused with a log line (and a script's error): every
    // elapsed time it scales would stay infinite or NaN for good.
    void setTimeScale(float timeScale);

    // One frame of scheduling. Refused, with a log line, from inside this scheduler's own update.
    GX_FRAME_STEP(Schedule) void update(float dt);

    // Adds a keyed callback timer, or re-arms the live one with the same key.
    void schedule(const gxSchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                  float delay, bool paused, const std::string& key);
    void schedule(const gxSchedulerFunc& callback, void* target, float interval, bool paused,
                  const std::string& key);
    // Adds a selector timer, or re-arms the live one with the same selector.
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                  bool paused);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);

    // Calls target->update(dt) every frame.
    template <class T> void scheduleUpdate(T* target, int priority, bool paused) {
        schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }
    // At most one per target; the same priority again keeps the old callback.
    void schedulePerFrame(const gxSchedulerFunc& callback, void* target, int priority, bool paused);

    void unschedule(const std::string& key, void* target);
    void unschedule(SEL_SCHEDULE selector, Ref* target);
    void unscheduleUpdate(void* target);
    // Every timer and the update of the target.
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    // Every timer, every script timer and the updates at or above minPriority.
    void unscheduleAllWithMinPriority(int minPriority);
    bool isScheduled(const std::string& key, void* target);

    // Timers and update of the target; script timers are not touched.
    void pauseTarget(void* target);
    void resumeTarget(void* target);

    // Returns the entry id of a new script timer.
    unsigned int scheduleScriptFunc(unsigned int handler, float interval, bool paused);
    // Marks the script timer for removal at its next visit.
    void unscheduleScriptEntry(unsigned int scheduleScriptEntryID);

    // Any thread: runs the function on the main thread at the end of the next update.
    void performFunctionInMainThread(std::function<void()> function);
    // Any thread: drops every queued function unrun.
    void removeAllFunctionsToBePerformedInMainThread();
    // The queue behind performFunctionInMainThread. A worker takes it on the main thread
    // when its work is enqueued, so its result can never reach a dead scheduler.
    std::shared_ptr<SchedulerFunctionQueue> getFunctionQueue() const { return _functionQueue; }

    // Timers, per-frame updates and live script timers, for the run's statistics.
    std::size_t getScheduledCount() const;

    // Main thread: the running Director's scheduler, which the Director installs, so the
    // layers below it reach the main thread without including it. Null without a Director.
    static Scheduler* getMain();
    GX_SCRIPT_REFUSED(
        "the Director's own wiring; the main scheduler is the Director's: director:getScheduler()")
    static void setMain(Scheduler* scheduler);

    struct UpdateEntry;
    struct UpdateTargetEntry;
    struct TimerTargetEntry;

private:
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void priorityIn(UpdateEntry** list, const gxSchedulerFunc& callback, void* target, int priority,
                    bool paused);
    void appendIn(UpdateEntry** list, const gxSchedulerFunc& callback, void* target, bool paused);
    void addUpdateTarget(UpdateEntry** list, UpdateEntry* entry, void* target);
    TimerTargetEntry* timerTargetFor(void* target, bool paused);
    void removeTimerTarget(TimerTargetEntry* element);
    // Shared by both unschedule forms; match tells the timer of the right kind and name.
    template <class Match> void unscheduleTimer(void* target, Match match);
    // Marks the running timer of the entry as aborted and keeps it alive for the pass.
    void salvageCurrentTimer(TimerTargetEntry* element);
    // Frees the records of the targets whose update went during the pass.
    void forgetGoneUpdateTargets();

    float _timeScale = 1.0f;

    UpdateEntry* _updatesNegList = nullptr;
    UpdateEntry* _updates0List = nullptr;
    UpdateEntry* _updatesPosList = nullptr;
    UpdateTargetEntry* _hashForUpdates = nullptr;
    // Updates unscheduled while the update hash is locked: freed at the end of the pass.
    std::vector<UpdateEntry*> _updateDeleteVector;
    // The records of the targets whose update was unscheduled during the pass, and the
    // updates scheduled for them again meanwhile, which wait for the next pass.
    UpdateTargetEntry* _hashForUpdatesGone = nullptr;
    std::vector<UpdateEntry*> _updatesWaitingForNextPass;

    TimerTargetEntry* _hashForTimers = nullptr;
    TimerTargetEntry* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    bool _updateHashLocked = false;

    // Retained entries.
    std::vector<SchedulerScriptHandlerEntry*> _scriptHandlerEntries;

    std::shared_ptr<SchedulerFunctionQueue> _functionQueue;
};

} // namespace gx
