/*
 * Runs tasks on background threads, one worker per task type, so tasks of one type run one after
 * another in the order queued. A request passes from the pool's enqueue to the worker its type
 * selects, whose thread runs the task and then pushes the callback onto a scheduler's function
 * queue. That queue is shared state under its own mutex and is picked at enqueue time, so
 * setCompletionScheduler has to come before requests whose callbacks matter.
 */
#include "scheduler/AsyncTaskPool.h"

#include <utility>

#include "base/Log.h"
#include "scheduler/Scheduler.h"
#include "scheduler/SchedulerFunctionQueue.h"

namespace gx {

namespace {

AsyncTaskPool* s_asyncTaskPool = nullptr;

std::mutex s_completionMutex;
std::shared_ptr<SchedulerFunctionQueue> s_completionQueue;

// Returns a copy made under the lock, so the caller's reference keeps the queue alive even if the
// scheduler is replaced straight afterwards.
std::shared_ptr<SchedulerFunctionQueue> currentCompletionQueue() {
    std::lock_guard<std::mutex> lock(s_completionMutex);
    return s_completionQueue;
}

bool isValidType(AsyncTaskPool::TaskType type) {
    const int index = static_cast<int>(type);
    return index >= 0 && index < static_cast<int>(AsyncTaskPool::TaskType::TASK_MAX_TYPE);
}

} // namespace

AsyncTaskPool* AsyncTaskPool::getInstance() {
    if (!s_asyncTaskPool)
        s_asyncTaskPool = new AsyncTaskPool();
    return s_asyncTaskPool;
}

void AsyncTaskPool::destroyInstance() {
    delete s_asyncTaskPool;
    s_asyncTaskPool = nullptr;
}

// Affects later requests only, since those already queued hold their own queue pointer. Null
// clears the queue; tasks then still run, but their callbacks are dropped.
void AsyncTaskPool::setCompletionScheduler(Scheduler* scheduler) {
    std::shared_ptr<SchedulerFunctionQueue> queue;
    if (scheduler)
        queue = scheduler->getFunctionQueue();
    std::lock_guard<std::mutex> lock(s_completionMutex);
    s_completionQueue = std::move(queue);
}

AsyncTaskPool::~AsyncTaskPool() {
    // Workers end in reverse type order, as the array's elements are destroyed.
}

void AsyncTaskPool::stopTasks(TaskType type) {
    if (!isValidType(type)) {
        log("AsyncTaskPool::stopTasks: unknown task type %d", static_cast<int>(type));
        return;
    }
    _threadTasks[static_cast<int>(type)].clear();
}

void AsyncTaskPool::enqueue(TaskType type, TaskCallBack callback, void* callbackParam,
                            std::function<void()> task) {
    if (!isValidType(type)) {
        log("AsyncTaskPool::enqueue: unknown task type %d, task dropped", static_cast<int>(type));
        return;
    }
    // A callback without a task is still queued, so it is delivered after the earlier tasks of its
    // type.
    if (!task && !callback)
        return;
    std::shared_ptr<SchedulerFunctionQueue> queue;
    if (callback) {
        queue = currentCompletionQueue();
        if (!queue)
            log("AsyncTaskPool::enqueue: no completion scheduler set, the completion will be dropped");
    }
    _threadTasks[static_cast<int>(type)].enqueue(std::move(callback), callbackParam, std::move(task),
                                                 std::move(queue));
}

AsyncTaskPool::ThreadTasks::ThreadTasks() {
    _thread = std::thread(&ThreadTasks::run, this);
}

AsyncTaskPool::ThreadTasks::~ThreadTasks() {
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        _stop = true;
        while (!_tasks.empty())
            _tasks.pop();
        while (!_completions.empty())
            _completions.pop();
    }
    _condition.notify_all();
    _thread.join();
}

void AsyncTaskPool::ThreadTasks::enqueue(TaskCallBack callback, void* callbackParam,
                                         std::function<void()> task,
                                         std::shared_ptr<SchedulerFunctionQueue> completionQueue) {
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        // A worker that is stopping takes nothing more.
        if (_stop)
            return;
        // Both queues are pushed, popped and cleared together under one lock, which keeps each
        // task paired with its completion.
        _tasks.push(std::move(task));
        _completions.push(Completion{std::move(callback), callbackParam, std::move(completionQueue)});
    }
    _condition.notify_one();
}

// Drops what is waiting; a task already taken by the worker finishes and still posts its callback.
// Swapping into locals lets the captured objects be destroyed after the lock is released.
void AsyncTaskPool::ThreadTasks::clear() {
    std::queue<std::function<void()>> tasks;
    std::queue<Completion> completions;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        tasks.swap(_tasks);
        completions.swap(_completions);
    }
}

void AsyncTaskPool::ThreadTasks::run() {
    for (;;) {
        std::function<void()> task;
        Completion completion;
        {
            std::unique_lock<std::mutex> lock(_queueMutex);
            _condition.wait(lock, [this] { return _stop || !_tasks.empty(); });
            // Empty here means _stop is set, because the wait ends only on a stop or a waiting
            // task.
            if (_tasks.empty())
                return;
            task = std::move(_tasks.front());
            _tasks.pop();
            completion = std::move(_completions.front());
            _completions.pop();
        }
        if (task)
            task();
        // Releases the task's captures on this thread before the callback is posted.
        task = nullptr;
        if (completion.callback && completion.queue) {
            TaskCallBack callback = std::move(completion.callback);
            void* param = completion.callbackParam;
            // Moved, never copied: what the callback holds is the main thread's to touch.
            completion.queue->push([callback = std::move(callback), param] { callback(param); });
        }
    }
}

} // namespace gx
