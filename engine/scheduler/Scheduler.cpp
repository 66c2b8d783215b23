#include "scheduler/Scheduler.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "base/FramePass.h"
#include "base/Log.h"
#include "base/RefPtr.h"
#include "base/ScopeExit.h"
#include "base/ScriptRefusal.h"
#include "base/Vector.h"
#include "scheduler/SchedulerFunctionQueue.h"
#include "scheduler/ScriptHandlerEntry.h"

// A hash table that cannot grow ends the process: scheduling state is not recoverable.
#undef uthash_fatal
#define uthash_fatal(msg) std::exit(-1)
#include <uthash.h>
#include <utlist.h>

namespace gx {

struct Scheduler::UpdateEntry {
    UpdateEntry* prev = nullptr;
    UpdateEntry* next = nullptr;
    gxSchedulerFunc callback;
    void* target = nullptr;
    int priority = 0;
    bool paused = false;
    bool markedForDeletion = false;
    // Scheduled again during the pass that unscheduled its target: its turn is the next
    // pass, so a target's update runs at most once a pass.
    bool waitsForNextPass = false;
};

struct Scheduler::UpdateTargetEntry {
    UpdateEntry** list = nullptr;
    UpdateEntry* entry = nullptr;
    void* target = nullptr;
    UT_hash_handle hh;
};

// What the pass reads and writes comes first, with the link to the next target.
struct Scheduler::TimerTargetEntry {
    Vector<Timer*> timers;
    Timer* currentTimer = nullptr;
    int timerIndex = 0;
    bool paused = false;
    // Set when the scheduler took a reference on currentTimer to outlive its removal.
    bool currentTimerSalvaged = false;
    UT_hash_handle hh;
    void* target = nullptr;
};

namespace {

// Timers of one kind and one name: the selector form compares selectors, the keyed form keys.
struct SelectorMatch {
    SEL_SCHEDULE selector;
    bool operator()(Timer* timer) const {
        auto* t = dynamic_cast<TimerTargetSelector*>(timer);
        return t && t->getSelector() == selector;
    }
};

struct KeyMatch {
    const std::string& key;
    bool operator()(Timer* timer) const {
        auto* t = dynamic_cast<TimerTargetCallback*>(timer);
        return t && t->getKey() == key;
    }
};

} // namespace

namespace {
Scheduler* s_main = nullptr;
} // namespace

Scheduler* Scheduler::getMain() {
    return s_main;
}

void Scheduler::setMain(Scheduler* scheduler) {
    s_main = scheduler;
}

Scheduler::Scheduler() : _functionQueue(std::make_shared<SchedulerFunctionQueue>()) {
    _scriptHandlerEntries.reserve(20);
    _updateDeleteVector.reserve(30);
}

Scheduler::~Scheduler() {
    if (s_main == this)
        s_main = nullptr;
    unscheduleAll();
    // Whatever a worker hands in from now on is dropped unrun.
    _functionQueue->close();
    for (UpdateEntry* entry : _updateDeleteVector)
        delete entry;
    _updateDeleteVector.clear();
    forgetGoneUpdateTargets();
}

void Scheduler::forgetGoneUpdateTargets() {
    UpdateTargetEntry* gone = nullptr;
    UpdateTargetEntry* nextGone = nullptr;
    HASH_ITER(hh, _hashForUpdatesGone, gone, nextGone) {
        HASH_DEL(_hashForUpdatesGone, gone);
        delete gone;
    }
}

void Scheduler::setTimeScale(float timeScale) {
    if (!std::isfinite(timeScale)) {
        const char* shown = std::isnan(timeScale) ? "nan" : timeScale > 0 ? "inf" : "-inf";
        log("Scheduler::setTimeScale: %s refused: a time scale must be a finite number", shown);
        ScriptRefusal::note(std::string("a time scale must be a finite number, not ") + shown);
        return;
    }
    _timeScale = timeScale;
}

// Timers

Scheduler::TimerTargetEntry* Scheduler::timerTargetFor(void* target, bool paused) {
    TimerTargetEntry* element = nullptr;
    HASH_FIND_PTR(_hashForTimers, &target, element);
    if (!element) {
        element = new TimerTargetEntry();
        element->target = target;
        element->paused = paused;
        HASH_ADD_PTR(_hashForTimers, target, element);
    }
    // An existing entry keeps its own paused flag.
    if (element->timers.capacity() == 0)
        element->timers.reserve(10);
    return element;
}

void Scheduler::removeTimerTarget(TimerTargetEntry* element) {
    HASH_DEL(_hashForTimers, element);
    delete element;
}

void Scheduler::schedule(const gxSchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key) {
    TimerTargetEntry* element = timerTargetFor(target, paused);
    for (Timer* timer : element->timers) {
        auto* t = dynamic_cast<TimerTargetCallback*>(timer);
        if (t && !t->isExhausted() && t->getKey() == key) {
            t->setupTimerWithInterval(interval, repeat, delay);
            return;
        }
    }
    auto* timer = new TimerTargetCallback();
    timer->initWithCallback(this, callback, target, key, interval, repeat, delay);
    element->timers.pushBack(timer);
    timer->release();
}

void Scheduler::schedule(const gxSchedulerFunc& callback, void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(callback, target, interval, REPEAT_FOREVER, 0.0f, paused, key);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused) {
    TimerTargetEntry* element = timerTargetFor(target, paused);
    for (Timer* timer : element->timers) {
        auto* t = dynamic_cast<TimerTargetSelector*>(timer);
        if (t && !t->isExhausted() && t->getSelector() == selector) {
            t->setupTimerWithInterval(interval, repeat, delay);
            return;
        }
    }
    auto* timer = new TimerTargetSelector();
    timer->initWithSelector(this, selector, target, interval, repeat, delay);
    element->timers.pushBack(timer);
    timer->release();
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, REPEAT_FOREVER, 0.0f, paused);
}

void Scheduler::salvageCurrentTimer(TimerTargetEntry* element) {
    Timer* current = element->currentTimer;
    if (current && !current->isAborted() && element->timers.contains(current)) {
        current->retain();
        current->setAborted();
        element->currentTimerSalvaged = true;
    }
}

template <class Match> void Scheduler::unscheduleTimer(void* target, Match match) {
    TimerTargetEntry* element = nullptr;
    HASH_FIND_PTR(_hashForTimers, &target, element);
    if (!element)
        return;

    const ssize_t count = element->timers.size();
    for (ssize_t i = 0; i < count; ++i) {
        Timer* timer = element->timers.at(i);
        if (!match(timer))
            continue;

        if (timer == element->currentTimer && !timer->isAborted()) {
            timer->retain();
            timer->setAborted();
            element->currentTimerSalvaged = true;
        }
        // Held until the tables are consistent (see unscheduleAllForTarget).
        timer->retain();
        // The running pass goes on with the timer that followed the running one.
        if (element->timerIndex >= i)
            --element->timerIndex;
        element->timers.erase(i);

        if (element->timers.empty()) {
            if (_currentTarget == element)
                _currentTargetSalvaged = true;
            else
                removeTimerTarget(element);
        }
        timer->release();
        return;
    }
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (!target || key.empty())
        return;
    unscheduleTimer(target, KeyMatch{key});
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    if (!target || !selector)
        return;
    unscheduleTimer(target, SelectorMatch{selector});
}

bool Scheduler::isScheduled(const std::string& key, void* target) {
    if (!target)
        return false;
    TimerTargetEntry* element = nullptr;
    HASH_FIND_PTR(_hashForTimers, &target, element);
    if (!element)
        return false;
    for (Timer* timer : element->timers) {
        auto* t = dynamic_cast<TimerTargetCallback*>(timer);
        if (t && !t->isExhausted() && t->getKey() == key)
            return true;
    }
    return false;
}

// Per-frame updates

void Scheduler::addUpdateTarget(UpdateEntry** list, UpdateEntry* entry, void* target) {
    auto* hashEntry = new UpdateTargetEntry();
    hashEntry->list = list;
    hashEntry->entry = entry;
    hashEntry->target = target;
    HASH_ADD_PTR(_hashForUpdates, target, hashEntry);
    if (_updateHashLocked) {
        UpdateTargetEntry* gone = nullptr;
        HASH_FIND_PTR(_hashForUpdatesGone, &target, gone);
        if (gone) {
            entry->waitsForNextPass = true;
            _updatesWaitingForNextPass.push_back(entry);
        }
    }
}

void Scheduler::priorityIn(UpdateEntry** list, const gxSchedulerFunc& callback, void* target, int priority,
                           bool paused) {
    auto* entry = new UpdateEntry();
    entry->callback = callback;
    entry->target = target;
    entry->priority = priority;
    entry->paused = paused;

    // In front of the first strictly greater priority: equal priorities keep their arrival order.
    UpdateEntry* before = nullptr;
    for (UpdateEntry* e = *list; e; e = e->next) {
        if (priority < e->priority) {
            before = e;
            break;
        }
    }
    if (before)
        DL_PREPEND_ELEM(*list, before, entry);
    else
        DL_APPEND(*list, entry);
    addUpdateTarget(list, entry, target);
}

void Scheduler::appendIn(UpdateEntry** list, const gxSchedulerFunc& callback, void* target, bool paused) {
    auto* entry = new UpdateEntry();
    entry->callback = callback;
    entry->target = target;
    entry->priority = 0;
    entry->paused = paused;
    DL_APPEND(*list, entry);
    addUpdateTarget(list, entry, target);
}

void Scheduler::schedulePerFrame(const gxSchedulerFunc& callback, void* target, int priority, bool paused) {
    UpdateTargetEntry* hashEntry = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, hashEntry);
    if (hashEntry) {
        if (hashEntry->entry->priority == priority)
            return;
        unscheduleUpdate(target);
    }
    if (priority == 0)
        appendIn(&_updates0List, callback, target, paused);
    else if (priority < 0)
        priorityIn(&_updatesNegList, callback, target, priority, paused);
    else
        priorityIn(&_updatesPosList, callback, target, priority, paused);
}

void Scheduler::unscheduleUpdate(void* target) {
    if (!target)
        return;
    UpdateTargetEntry* hashEntry = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, hashEntry);
    if (!hashEntry)
        return;

    UpdateEntry* entry = hashEntry->entry;
    DL_DELETE(*hashEntry->list, entry);
    HASH_DEL(_hashForUpdates, hashEntry);
    if (_updateHashLocked) {
        // The running pass may still walk through it; it is freed at the end of update.
        entry->markedForDeletion = true;
        _updateDeleteVector.push_back(entry);
        // The target's record moves aside for the pass: an update scheduled for it again
        // meanwhile waits for the next pass.
        UpdateTargetEntry* gone = nullptr;
        HASH_FIND_PTR(_hashForUpdatesGone, &target, gone);
        if (gone) {
            delete hashEntry;
        } else {
            hashEntry->entry = nullptr;
            HASH_ADD_PTR(_hashForUpdatesGone, target, hashEntry);
        }
    } else {
        delete entry;
        delete hashEntry;
    }
}

// Removal of everything

void Scheduler::unscheduleAllForTarget(void* target) {
    if (!target)
        return;
    TimerTargetEntry* element = nullptr;
    HASH_FIND_PTR(_hashForTimers, &target, element);
    if (element) {
        salvageCurrentTimer(element);
        // Released once the record is settled: a timer's callback may own objects whose
        // destructors call back into the scheduler.
        Vector<Timer*> leaving(std::move(element->timers));
        if (_currentTarget == element)
            _currentTargetSalvaged = true;
        else
            removeTimerTarget(element);
    }
    unscheduleUpdate(target);
}

std::size_t Scheduler::getScheduledCount() const {
    std::size_t count = HASH_COUNT(_hashForUpdates);
    for (TimerTargetEntry* e = _hashForTimers; e; e = static_cast<TimerTargetEntry*>(e->hh.next))
        count += static_cast<std::size_t>(e->timers.size());
    for (const SchedulerScriptHandlerEntry* entry : _scriptHandlerEntries)
        if (!entry->isMarkedForDeletion())
            ++count;
    return count;
}

void Scheduler::unscheduleAll() {
    unscheduleAllWithMinPriority(PRIORITY_SYSTEM);
}

void Scheduler::unscheduleAllWithMinPriority(int minPriority) {
    // Targets are collected first: a released timer's callback may own objects whose
    // destructors unschedule other targets.
    std::vector<void*> targets;
    for (TimerTargetEntry* e = _hashForTimers; e; e = static_cast<TimerTargetEntry*>(e->hh.next))
        targets.push_back(e->target);
    for (void* target : targets)
        unscheduleAllForTarget(target);

    targets.clear();
    UpdateEntry* entry = nullptr;
    if (minPriority < 0) {
        DL_FOREACH(_updatesNegList, entry) {
            if (entry->priority >= minPriority)
                targets.push_back(entry->target);
        }
    }
    if (minPriority <= 0) {
        DL_FOREACH(_updates0List, entry) {
            targets.push_back(entry->target);
        }
    }
    DL_FOREACH(_updatesPosList, entry) {
        if (entry->priority >= minPriority)
            targets.push_back(entry->target);
    }
    for (void* target : targets)
        unscheduleUpdate(target);

    std::vector<SchedulerScriptHandlerEntry*> scripts;
    scripts.swap(_scriptHandlerEntries);
    for (SchedulerScriptHandlerEntry* e : scripts)
        e->release();
}

// Pausing

void Scheduler::pauseTarget(void* target) {
    TimerTargetEntry* element = nullptr;
    HASH_FIND_PTR(_hashForTimers, &target, element);
    if (element)
        element->paused = true;
    UpdateTargetEntry* hashEntry = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, hashEntry);
    if (hashEntry)
        hashEntry->entry->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    TimerTargetEntry* element = nullptr;
    HASH_FIND_PTR(_hashForTimers, &target, element);
    if (element)
        element->paused = false;
    UpdateTargetEntry* hashEntry = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, hashEntry);
    if (hashEntry)
        hashEntry->entry->paused = false;
}

// Script timers

unsigned int Scheduler::scheduleScriptFunc(unsigned int handler, float interval, bool paused) {
    SchedulerScriptHandlerEntry* entry =
        SchedulerScriptHandlerEntry::create(static_cast<int>(handler), interval, paused);
    entry->retain();
    _scriptHandlerEntries.push_back(entry);
    return static_cast<unsigned int>(entry->getEntryId());
}

void Scheduler::unscheduleScriptEntry(unsigned int scheduleScriptEntryID) {
    for (auto it = _scriptHandlerEntries.rbegin(); it != _scriptHandlerEntries.rend(); ++it) {
        if (static_cast<unsigned int>((*it)->getEntryId()) == scheduleScriptEntryID) {
            (*it)->markedForDeletion();
            return;
        }
    }
}

// Main-thread function queue

void Scheduler::performFunctionInMainThread(std::function<void()> function) {
    _functionQueue->push(std::move(function));
}

void Scheduler::removeAllFunctionsToBePerformedInMainThread() {
    _functionQueue->clear();
}

// One frame

void Scheduler::update(float dt) {
    // Its own timer asking it again would walk the lists the pass stands on.
    if (FramePass::isRunning(FramePass::Schedule, this)) {
        log("Scheduler::update: asked again while this scheduler updates; refused");
        return;
    }
    const FramePass::Scope pass(FramePass::Schedule, this);
    // A timer may let it go (the Director given another scheduler).
    const RefPtr<Scheduler> hold(this);
    _updateHashLocked = true;
    // A script error unwinding through a timer's call unlocks the lists and leaves no timer
    // marked as the running one (a salvaged one goes to the pool): removals work again.
    TimerTargetEntry* stepping = nullptr; // the entry whose timer runs now
    ScopeExit unwound([this, &stepping] {
        _updateHashLocked = false;
        if (stepping != nullptr && stepping->currentTimer != nullptr) {
            if (stepping->currentTimerSalvaged)
                stepping->currentTimer->autorelease();
            stepping->currentTimer = nullptr;
            stepping->currentTimerSalvaged = false;
        }
        _currentTarget = nullptr;
    });
    if (_timeScale != 1.0f)
        dt *= _timeScale;

    // Per-frame updates. The successor is taken before the call: an entry inserted right
    // after the running one waits for the next frame; removed ones stay allocated and
    // are walked through and skipped.
    for (UpdateEntry** list : {&_updatesNegList, &_updates0List, &_updatesPosList}) {
        for (UpdateEntry* entry = *list; entry;) {
            UpdateEntry* next = entry->next;
            if (!entry->paused && !entry->markedForDeletion && !entry->waitsForNextPass && entry->callback)
                entry->callback(dt);
            entry = next;
        }
    }

    // Timers.
    for (TimerTargetEntry* element = _hashForTimers; element;) {
        _currentTarget = element;
        _currentTargetSalvaged = false;
        if (!element->paused) {
            for (element->timerIndex = 0; element->timerIndex < element->timers.size();
                 ++element->timerIndex) {
                element->currentTimer = element->timers.at(element->timerIndex);
                element->currentTimerSalvaged = false;
                stepping = element;
                element->currentTimer->update(dt);
                stepping = nullptr;
                if (element->currentTimerSalvaged) {
                    element->currentTimer->release();
                    element->currentTimerSalvaged = false;
                }
                element->currentTimer = nullptr;
            }
        }
        element = static_cast<TimerTargetEntry*>(element->hh.next);
        if (_currentTargetSalvaged && _currentTarget->timers.empty())
            removeTimerTarget(_currentTarget);
    }

    // Still allocated here: one unscheduled again goes with the deletions below.
    for (UpdateEntry* entry : _updatesWaitingForNextPass)
        entry->waitsForNextPass = false;
    _updatesWaitingForNextPass.clear();
    forgetGoneUpdateTargets();
    // By index: a destroyed callback may unschedule further updates meanwhile.
    for (size_t i = 0; i < _updateDeleteVector.size(); ++i)
        delete _updateDeleteVector[i];
    _updateDeleteVector.clear();
    unwound.runNow();

    // Script timers, from the last entry present now down to the first. An entry is held
    // for the length of its call, and indices past a list emptied meanwhile are skipped.
    for (ssize_t i = static_cast<ssize_t>(_scriptHandlerEntries.size()) - 1; i >= 0; --i) {
        if (i >= static_cast<ssize_t>(_scriptHandlerEntries.size()))
            continue;
        SchedulerScriptHandlerEntry* entry = _scriptHandlerEntries[static_cast<size_t>(i)];
        if (entry->isMarkedForDeletion()) {
            _scriptHandlerEntries.erase(_scriptHandlerEntries.begin() + i);
            entry->release();
        } else if (!entry->isPaused()) {
            entry->retain();
            entry->getTimer()->update(dt);
            entry->release();
        }
    }

    // Functions from other threads, run outside the lock in the order queued.
    if (_functionQueue->mayHaveFunctions()) {
        std::vector<std::function<void()>> functions = _functionQueue->takeAll();
        for (auto& function : functions) {
            if (function)
                function();
        }
    }
}

} // namespace gx
