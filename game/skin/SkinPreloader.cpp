#include "game/skin/SkinPreloader.h"

#include "base/Log.h"
#include "game/skin/ModelSpriteCache.h"
#include "game/skin/SkinAnimation3D.h"
#include "game/skin/SkinRenderConfig.h"
#include "io/FileUtils.h"
#include "scheduler/AsyncTaskPool.h"
#include "scheduler/ScheduledWork.h"
#include "scheduler/Scheduler.h"

// One preload's names and records: the thread fills the records, the main thread reads them
// only in the step the thread queues last.
struct SkinPreloader::Run {
    std::vector<std::string> names;
    std::vector<std::unique_ptr<SkinModelData>> records;
    unsigned generation = 0;
};

namespace {

std::string modelFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void storeRecord(const std::string& path, std::unique_ptr<SkinModelData> record) {
    if (record && !ModelSpriteCache::getInstance()->addSpriteData(path, std::move(record)))
        gx::log("SkinPreloader: %s was cached meanwhile; the new record is dropped", path.c_str());
}

} // namespace

SkinPreloader* SkinPreloader::getInstance() {
    static SkinPreloader instance;
    return &instance;
}

void SkinPreloader::preload(const std::vector<std::string>& paths, const ProgressCallback& callback) {
    if (_running.load()) {
        gx::log("SkinPreloader: a preload of %zu models is refused while another load runs", paths.size());
        if (callback)
            callback(0, 0);
        return;
    }
    gx::Scheduler* main = gx::Scheduler::getMain();
    if (!main) {
        gx::log("SkinPreloader: no main thread to report to");
        if (callback)
            callback(0, 0);
        return;
    }
    ModelSpriteCache* cache = ModelSpriteCache::getInstance();
    cache->removeUnusedSprite3DData(paths);
    auto run = std::make_shared<Run>();
    run->generation = _generation;
    run->names.reserve(paths.size());
    for (const std::string& path : paths)
        if (!cache->getSpriteData(path))
            run->names.push_back(path);
    // One task of the engine's file-task pool a model: the Director's reset (a soft restart,
    // the end of the program) drops the waiting ones and waits for the running one before
    // the file layer goes. Each model's record lands in its own slot; the steps come back in
    // order on the main thread.
    run->records.resize(run->names.size());
    const gx::ScheduledWork::Queue queue = gx::ScheduledWork::queueOf(main);
    const auto clipNames =
        std::make_shared<const std::vector<std::string>>(SkinRenderConfig::getPreloadActionNames());
    // The file layer of the moment, held: a script may destroy it under the loads.
    const std::shared_ptr<gx::FileUtils> files = gx::FileUtils::sharedInstance();
    gx::AsyncTaskPool* pool = gx::AsyncTaskPool::getInstance();
    for (size_t i = 0; i < run->names.size(); ++i)
        pool->enqueue(gx::AsyncTaskPool::TaskType::TASK_IO, nullptr, nullptr,
                      [run, i, clipNames, queue, files] {
                          const gx::FileUtils::ThreadScope scope(files);
                          loadOne(run, i, *clipNames, queue);
                      });
    if (run->names.empty())
        queue.push([run] { getInstance()->complete(run); },
                   [generation = _generation] { getInstance()->dropped(generation); });
    _progress = callback;
    _running.store(true);
}

void SkinPreloader::loadOne(const std::shared_ptr<Run>& run, size_t index,
                            const std::vector<std::string>& clipNames,
                            const gx::ScheduledWork::Queue& queue) {
    const std::string& name = run->names[index];
    run->records[index] = ModelSpriteCache::load(name);
    const std::string folder = modelFolderOf(name);
    for (const std::string& clip : clipNames)
        SkinAnimation3D::loadAsync(folder, clip, queue);
    const int done = static_cast<int>(index) + 1;
    const int count = static_cast<int>(run->names.size());
    const unsigned generation = run->generation;
    if (done == count) {
        queue.push([run] { getInstance()->complete(run); },
                   [generation] { getInstance()->dropped(generation); });
        return;
    }
    queue.push([generation, done, count] {
        SkinPreloader* preloader = getInstance();
        if (generation == preloader->_generation)
            preloader->reportProgress(done, count);
    });
}

void SkinPreloader::reportProgress(int done, int count) {
    if (_progress) {
        // A copy: the callback may start another preload from inside.
        const ProgressCallback progress = _progress;
        progress(done, count);
    }
}

void SkinPreloader::complete(const std::shared_ptr<Run>& run) {
    if (run->generation != _generation) {
        // Started before a soft restart: nobody waits for it; the records may still serve.
        for (size_t i = 0; i < run->names.size() && i < run->records.size(); ++i)
            storeRecord(run->names[i], std::move(run->records[i]));
        return;
    }
    for (size_t i = 0; i < run->names.size() && i < run->records.size(); ++i)
        storeRecord(run->names[i], std::move(run->records[i]));
    const int count = static_cast<int>(run->names.size());
    // The last report releases the script's function; a preload from inside it is refused.
    ProgressCallback progress = std::move(_progress);
    _progress = nullptr;
    if (progress)
        progress(count, count);
    progress = nullptr;
    _running.store(false);
    processQueue();
}

void SkinPreloader::add(const std::string& path, const Callback& callback) {
    if (ModelSpriteCache::getInstance()->getSpriteData(path)) {
        if (callback)
            callback();
        return;
    }
    _nameQueue.push_back(path);
    _callbackQueue.push_back(callback);
    processQueue();
}

void SkinPreloader::processQueue() {
    if (_running.load() || _nameQueue.empty())
        return;
    gx::Scheduler* main = gx::Scheduler::getMain();
    if (!main)
        return;
    _running.store(true);
    const std::string path = std::move(_nameQueue.front());
    _nameQueue.pop_front();
    // The callback stays on the main thread: a script's function is never touched elsewhere.
    _queuedCallback = std::move(_callbackQueue.front());
    _callbackQueue.pop_front();
    const unsigned generation = _generation;
    gx::ScheduledWork::Queue queue = gx::ScheduledWork::queueOf(main);
    gx::AsyncTaskPool::getInstance()->enqueue(
        gx::AsyncTaskPool::TaskType::TASK_IO, nullptr, nullptr,
        [path, generation, queue, files = gx::FileUtils::sharedInstance()]() mutable {
            const gx::FileUtils::ThreadScope scope(files);
            loadQueued(path, generation, queue);
        });
}

void SkinPreloader::loadQueued(const std::string& path, unsigned generation,
                               const gx::ScheduledWork::Queue& queue) {
    // The record travels in a shared holder: queued functions are copyable.
    auto record = std::make_shared<std::unique_ptr<SkinModelData>>(ModelSpriteCache::load(path));
    queue.push(
        [path, record, generation] {
            SkinPreloader* preloader = getInstance();
            if (generation != preloader->_generation) {
                storeRecord(path, std::move(*record));
                return;
            }
            preloader->finishQueued(path, std::move(*record));
        },
        [generation] { getInstance()->dropped(generation); });
}

void SkinPreloader::finishQueued(const std::string& path, std::unique_ptr<SkinModelData> record) {
    storeRecord(path, std::move(record));
    Callback callback = std::move(_queuedCallback);
    _queuedCallback = nullptr;
    if (callback)
        callback();
    _running.store(false);
    processQueue();
}

void SkinPreloader::dropped(unsigned generation) {
    if (generation != _generation || !_running.load())
        return;
    // The scheduler the answer was queued on went unstepped (a script gave the Director
    // another): the load is over unanswered, and the requests after it run.
    gx::log("SkinPreloader: a load's answer was dropped with its scheduler; its callback is not called");
    _progress = nullptr;
    _queuedCallback = nullptr;
    _running.store(false);
    processQueue();
}

void SkinPreloader::reset() {
    ++_generation;
    _progress = nullptr;
    _queuedCallback = nullptr;
    _nameQueue.clear();
    _callbackQueue.clear();
    _running.store(false);
}
