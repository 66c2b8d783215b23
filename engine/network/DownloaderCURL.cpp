/*
 * Runs the main-thread half of the libcurl back end. A new task claims its temporary path and
 * opens the file, then goes to the request queue for the worker, or straight to the finished queue
 * when that preparation failed. The tick reads the processing set for progress, takes the finished
 * queue, moves each good temporary file to its final path and calls the finish handler. Each queue
 * has its own mutex, and handlers run with none of them held. The _alive token tells code still on
 * the stack that a handler destroyed the back end.
 */
#include "network/DownloaderCURL.h"

#include "base/Log.h"
#include "io/FileUtils.h"
#include "io/WritableFolders.h"
#include "network/DownloaderCURLImpl.h"
#include "network/StoragePath.h"
#include "scheduler/Scheduler.h"

#include "host/net/CurlSetup.h"

#include <cstring>
#include <set>

namespace gx {
namespace network {

namespace {

const float kTickInterval = 0.1f;

// Temporary paths that tasks are writing; one writer per file. Never destroyed: a task may
// end (and give its path back) while the process exits.
std::mutex& s_inUseMutex = *new std::mutex;
std::set<std::string>& s_inUseTempPaths = *new std::set<std::string>;

std::mutex s_caMutex;
std::string s_caFilePath;

} // namespace

// ---- the task ----

DownloadTaskCURL::DownloadTaskCURL() {
    _header.reserve(384);
}

DownloadTaskCURL::~DownloadTaskCURL() {
    closeFile();
    // A task refused because another one holds the path never registered, and must not give back
    // the other's claim.
    if (_registeredTempPath) {
        std::lock_guard<std::mutex> lock(s_inUseMutex);
        s_inUseTempPaths.erase(_tempPath);
    }
}

// Only leaves a flag: the next content bytes make onContentData return 0, libcurl stops the
// transfer with a write error, and the task ends with -3.
void DownloadTaskCURL::cancel() {
    std::lock_guard<std::mutex> lock(_mutex);
    _cancelled = true;
}

// The codes are -1 for an unusable storage path, -2 for file trouble, -3 for the transfer and -4
// for a wrong MD5; 0 means success. No lock is taken, as some callers already hold _mutex, which
// is not recursive.
void DownloadTaskCURL::setError(int code, int internalCode, const std::string& text) {
    _errorCode = code;
    _errorCodeInternal = internalCode;
    _errorStr = text;
}

void DownloadTaskCURL::closeFile() {
    if (_fp) {
        std::fclose(_fp);
        _fp = nullptr;
    }
}

void DownloadTaskCURL::restartTempFile() {
    closeFile();
    FileUtils* files = FileUtils::getInstance();
    files->removeFile(_tempPath);
    _fp = WritableFolders::openStream(files->getSuitableFOpen(_tempPath), "ab", "download into");
}

void DownloadTaskCURL::init(const std::string& storagePath, const std::string& tempSuffix) {
    if (storagePath.empty()) {
        _buf.reserve(16384);
        return;
    }
    _storagePath = storagePath;
    _tempPath = storagePath + tempSuffix;
    _etagPath = storagePath + ".etag";
    if (StoragePath::climbsOut(storagePath)) {
        setError(-1, 0, StoragePath::refusal(storagePath));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(s_inUseMutex);
        // On a clash _registeredTempPath stays false, so ending this task neither frees the path
        // nor deletes the file that the other task is writing.
        if (!s_inUseTempPaths.insert(_tempPath).second) {
            setError(-2, 0, "More than one download file task write to same file:" + _tempPath);
            return;
        }
        _registeredTempPath = true;
    }
    // "packs/a.zip.tmp" gives the folder "packs/"; a bare "a.zip.tmp" has no folder and fails with
    // -1.
    const size_t slash = _tempPath.find_last_of("/\\");
    if (slash == std::string::npos) {
        setError(-1, 0, "Can't find dirname in storagePath.");
        return;
    }
    FileUtils* files = FileUtils::getInstance();
    const std::string folder = _tempPath.substr(0, slash + 1);
    if (!files->isDirectoryExist(folder) && !files->createDirectory(folder)) {
        setError(-2, 0, "Can't create dir:" + folder);
        return;
    }
    // Append mode keeps the bytes of an earlier attempt, which checkHeader may continue.
    _fp = WritableFolders::openStream(files->getSuitableFOpen(_tempPath), "ab", "download into");
    if (!_fp)
        setError(-2, 0, "Can't open file:" + _tempPath);
}

// ---- the shared state, main-thread side ----

void DownloaderCURL::Impl::setCaFilePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(s_caMutex);
    s_caFilePath = path;
}

std::string DownloaderCURL::Impl::caFilePath() {
    std::lock_guard<std::mutex> lock(s_caMutex);
    return s_caFilePath;
}

void DownloaderCURL::Impl::pushRequest(const TaskPair& pair) {
    std::lock_guard<std::mutex> lock(_requestMutex);
    _requestQueue.push_back(pair);
}

void DownloaderCURL::Impl::pushFinished(const TaskPair& pair) {
    std::lock_guard<std::mutex> lock(_finishedMutex);
    _finishedQueue.push_back(pair);
}

std::vector<TaskPair> DownloaderCURL::Impl::takeFinished() {
    std::lock_guard<std::mutex> lock(_finishedMutex);
    // The queue is emptied under the lock and reported outside it, so a handler may create a task
    // that fails at once; that one waits for the next tick.
    std::vector<TaskPair> taken(_finishedQueue.begin(), _finishedQueue.end());
    _finishedQueue.clear();
    return taken;
}

std::vector<TaskPair> DownloaderCURL::Impl::processing() {
    std::lock_guard<std::mutex> lock(_processingMutex);
    return _processingSet;
}

std::pair<uint32_t, uint32_t> DownloaderCURL::Impl::timeouts() {
    std::lock_guard<std::mutex> lock(_hintsMutex);
    return {_hints.timeoutInSeconds, _hints.timeoutInSecondsRead};
}

void DownloaderCURL::Impl::setTimeouts(uint32_t connect, uint32_t whole) {
    std::lock_guard<std::mutex> lock(_hintsMutex);
    _hints.timeoutInSeconds = connect;
    _hints.timeoutInSecondsRead = whole;
}

void DownloaderCURL::Impl::startWorkerIfIdle(const std::shared_ptr<Impl>& self) {
    std::thread ended;
    {
        std::lock_guard<std::mutex> lock(_threadMutex);
        // Wakes under the lock: run clears _multi under the same lock before the handle is freed.
        if (_workerId != std::thread::id()) {
            if (_multi)
                curl_multi_wakeup(_multi);
            return;
        }
        ended = std::move(_worker);
    }
    // A worker that chose to end may still be cleaning up: it is joined before the next starts.
    if (ended.joinable())
        ended.join();
    std::lock_guard<std::mutex> lock(_threadMutex);
    // The new thread needs this lock before it compares ids, so it cannot miss its own id and take
    // itself for stopped. The captured pointer keeps this object alive while the thread runs.
    _worker = std::thread([self] { self->run(); });
    _workerId = _worker.get_id();
}

bool DownloaderCURL::Impl::workerRunning() {
    std::lock_guard<std::mutex> lock(_threadMutex);
    return _workerId != std::thread::id();
}

void DownloaderCURL::Impl::stopWorker() {
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(_threadMutex);
        // An id that is not the worker's own is its order to stop; the wake-up cuts short a poll
        // of up to a second.
        _workerId = std::thread::id();
        if (_multi)
            curl_multi_wakeup(_multi);
        worker = std::move(_worker);
    }
    // Joined: nothing of the worker (its transfers, the file layer it writes through) is in
    // use once the back end has gone.
    if (worker.joinable())
        worker.join();
}

// ---- the back end ----

DownloaderCURL::DownloaderCURL(const DownloaderHints& hints)
    : _impl(std::make_shared<Impl>(hints)), _alive(std::make_shared<char>(0)) {
    host::CurlSetup::initOnce();
    const std::string caFile = FileUtils::getInstance()->fullPathForFilename("sslca.pem");
    Impl::setCaFilePath(caFile);
    _transferDataToBuffer = [this](void* buffer, int64_t length) {
        return transferDataToBuffer(buffer, length);
    };
    followMainScheduler();
}

DownloaderCURL::~DownloaderCURL() {
    // The token goes first, so an onTick further up the stack sees the end; the worker is joined
    // last.
    _alive.reset();
    _tick.stop();
    _impl->stopWorker();
}

void DownloaderCURL::followMainScheduler() {
    Scheduler* current = Scheduler::getMain();
    if (_tick.isScheduled() && _tick.getScheduler() == current)
        return;
    // A soft restart builds a new Director and scheduler: the tick moves there.
    _tick.stop();
    if (!current) {
        log("DownloaderCURL: no running scheduler, so no download is reported");
        return;
    }
    _tick.start(
        "DownloaderCURL", [this](float dt) { onTick(dt); }, kTickInterval, Scheduler::REPEAT_FOREVER, 0.0f,
        current, true);
}

void DownloaderCURL::setTimeouts(uint32_t timeoutInSeconds, uint32_t timeoutInSecondsRead) {
    _impl->setTimeouts(timeoutInSeconds, timeoutInSecondsRead);
}

IDownloadTask* DownloaderCURL::createBackendTask(const std::shared_ptr<const DownloadTask>& task) {
    followMainScheduler();
    auto* backend = new DownloadTaskCURL();
    backend->init(task->storagePath, _impl->tempFileNameSuffix());
    if (backend->_errorCode != 0) {
        // A failed start is reported by a later tick, as other ends are, and not from inside this
        // call.
        _impl->pushFinished(TaskPair(task, backend));
    } else {
        _impl->pushRequest(TaskPair(task, backend));
        _impl->startWorkerIfIdle(_impl);
    }
    _tick.resume();
    return backend;
}

int64_t DownloaderCURL::transferDataToBuffer(void* buffer, int64_t length) {
    if (!_currentTask)
        return 0;
    std::lock_guard<std::mutex> lock(_currentTask->_mutex);
    // All or nothing: with 250 bytes held, room for 100 yields 0 and keeps them, while room for
    // 300 yields 250 and empties the buffer. What is taken here is missing from the data of the
    // finish report.
    if (length < int64_t(_currentTask->_buf.size()))
        return 0;
    const int64_t count = int64_t(_currentTask->_buf.size());
    if (count > 0)
        std::memcpy(buffer, _currentTask->_buf.data(), size_t(count));
    _currentTask->_buf.clear();
    return count;
}

bool DownloaderCURL::reportProgress(const DownloadTask& task, DownloadTaskCURL& backend) {
    const std::weak_ptr<char> alive = _alive;
    int64_t received = 0;
    int64_t totalReceived = 0;
    int64_t totalExpected = 0;
    {
        // Taken and cleared under the task's lock; the handler runs outside it, so it may
        // cancel the task, whose cancel takes the same lock.
        std::lock_guard<std::mutex> lock(backend._mutex);
        received = backend._bytesReceived;
        totalReceived = backend._totalBytesReceived;
        totalExpected = backend._totalBytesExpected;
        backend._bytesReceived = 0;
    }
    if (received == 0)
        return true;
    _currentTask = &backend;
    const auto progress = onProgress;
    if (progress)
        progress(task, received, totalReceived, totalExpected, _transferDataToBuffer);
    // Checked before _currentTask is touched, because this object may be gone by now.
    if (alive.expired())
        return false;
    _currentTask = nullptr;
    return true;
}

void DownloaderCURL::onTick(float) {
    // A handler may destroy the downloader; nothing of it is touched after that.
    const std::weak_ptr<char> alive = _alive;
    const std::shared_ptr<Impl> impl = _impl;
    for (const TaskPair& pair : impl->processing()) {
        if (!reportProgress(*pair.first, *pair.second))
            return;
    }

    // Read before the queue is taken: the worker files its last results before it clears its id,
    // so when it no longer runs they are all in the queue. The other way round, a result filed in
    // between would wait behind a paused tick.
    const bool running = impl->workerRunning();
    std::vector<TaskPair> finished = impl->takeFinished();
    // Paused before the reports, so a task that a handler creates resumes it for good.
    if (!running)
        _tick.pause();

    FileUtils* files = FileUtils::getInstance();
    for (const TaskPair& pair : finished) {
        if (alive.expired())
            return;
        const DownloadTask& task = *pair.first;
        DownloadTaskCURL& backend = *pair.second;
        if (!reportProgress(task, backend))
            return;
        {
            std::lock_guard<std::mutex> lock(backend._mutex);
            backend.closeFile();
        }
        if (backend._errorCode == 0) {
            if (task.resumable && files->isFileExist(backend._etagPath))
                files->removeFile(backend._etagPath);
            if (!backend._storagePath.empty() && !files->renameFile(backend._tempPath, backend._storagePath))
                backend.setError(
                    -2, 0, "Can't renamefile from: " + backend._tempPath + " to: " + backend._storagePath);
        } else if (!task.resumable && backend._registeredTempPath && files->isFileExist(backend._tempPath)) {
            // A resumable task keeps its partial file for the next attempt; this one cannot use it
            // again.
            files->removeFile(backend._tempPath);
        }
        // The path is given back before the handler runs, so the handler can start the same
        // download again at once.
        if (backend._registeredTempPath) {
            std::lock_guard<std::mutex> lock(s_inUseMutex);
            s_inUseTempPaths.erase(backend._tempPath);
            backend._registeredTempPath = false;
        }
        if (onFinish) {
            const auto finish = onFinish;
            finish(task, backend._errorCode, backend._errorCodeInternal, backend._errorStr, backend._buf);
        }
    }
}

} // namespace network
} // namespace gx
