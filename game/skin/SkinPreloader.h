#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scheduler/ScheduledWork.h"

struct SkinModelData;

// Reads skin models into ModelSpriteCache away from the main thread, on the task pool's
// file thread: a preload of a list (with each model's preload clips), one task a model,
// reporting (done, count), and single requests one at a time. Records enter the cache and
// every callback runs on the main thread. One process-wide object.
class SkinPreloader {
public:
    using ProgressCallback = std::function<void(int done, int count)>;
    using Callback = std::function<void()>;

    static SkinPreloader* getInstance();

    // Answered with (0, 0) at once when a preload or a single request runs, or without a
    // main thread to report to. The callback is dropped after its last report.
    void preload(const std::vector<std::string>& paths, const ProgressCallback& callback);
    // A cached path is answered inside the call.
    void add(const std::string& path, const Callback& callback);

    // The soft restart: forgets the running work, its queue and its callbacks; results of
    // work started before arrive nowhere.
    void reset();
    bool isRunning() const { return _running.load(); }

private:
    struct Run;

    SkinPreloader() = default;
    // A pool task: loads the run's model at index and queues its step.
    static void loadOne(const std::shared_ptr<Run>& run, size_t index,
                        const std::vector<std::string>& clipNames, const gx::ScheduledWork::Queue& queue);
    void reportProgress(int done, int count);
    void complete(const std::shared_ptr<Run>& run);
    void processQueue();
    static void loadQueued(const std::string& path, unsigned generation,
                           const gx::ScheduledWork::Queue& queue);
    // Main thread: the answer of a load of that generation was dropped unrun.
    void dropped(unsigned generation);
    void finishQueued(const std::string& path, std::unique_ptr<SkinModelData> record);

    ProgressCallback _progress;
    std::deque<std::string> _nameQueue;
    std::deque<Callback> _callbackQueue;
    Callback _queuedCallback; // of the request on the task pool
    std::atomic<bool> _running{false};
    unsigned _generation = 0; // main thread: steps of an older generation are dropped
};
