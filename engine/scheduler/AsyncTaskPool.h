#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>

namespace gx {

class Scheduler;
class SchedulerFunctionQueue;

// Runs blocking work off the main thread: one worker thread and one FIFO queue per task
// type. Each task's completion callback runs on the main thread, through the function
// queue of the scheduler that was set for completions when the task was enqueued.
class AsyncTaskPool {
public:
    typedef std::function<void(void*)> TaskCallBack;

    enum class TaskType {
        TASK_IO = 0,
        TASK_NETWORK = 1,
        TASK_OTHER = 2,
        TASK_MAX_TYPE = 3,
    };

    // Created on first use; starts one thread per type.
    static AsyncTaskPool* getInstance();
    // Drops the waiting tasks, waits for the running ones and ends the threads.
    static void destroyInstance();

    // Main thread: the scheduler whose function queue receives the completions of the
    // tasks enqueued from now on (the Director's). Null delivers none.
    static void setCompletionScheduler(Scheduler* scheduler);

    // Drops every task of the type that has not started, with its completion.
    void stopTasks(TaskType type);
    // Runs task on the worker of the type, then callback(callbackParam) on the main thread.
    // An empty task is not run; an empty callback is not delivered.
    void enqueue(TaskType type, TaskCallBack callback, void* callbackParam, std::function<void()> task);

private:
    class ThreadTasks {
    public:
        ThreadTasks();
        ~ThreadTasks();

        void enqueue(TaskCallBack callback, void* callbackParam, std::function<void()> task,
                     std::shared_ptr<SchedulerFunctionQueue> completionQueue);
        void clear();

    private:
        struct Completion {
            TaskCallBack callback;
            void* callbackParam = nullptr;
            std::shared_ptr<SchedulerFunctionQueue> queue;
        };

        void run();

        std::queue<std::function<void()>> _tasks;
        // Element i belongs to task i.
        std::queue<Completion> _completions;
        std::mutex _queueMutex;
        std::condition_variable _condition;
        bool _stop = false;
        // Last: started once everything it touches exists.
        std::thread _thread;
    };

    AsyncTaskPool() = default;
    ~AsyncTaskPool();
    AsyncTaskPool(const AsyncTaskPool&) = delete;
    AsyncTaskPool& operator=(const AsyncTaskPool&) = delete;

    // Index: task type.
    ThreadTasks _threadTasks[static_cast<int>(TaskType::TASK_MAX_TYPE)];
};

} // namespace gx
