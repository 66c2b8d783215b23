#pragma once

// The state that the main thread and the worker of a DownloaderCURL share.

#include <curl/curl.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "network/Downloader.h"
#include "network/DownloaderCURL.h"

namespace gx {
namespace network {

class DownloadTaskCURL : public IDownloadTask {
public:
    DownloadTaskCURL();
    // Closes the file and gives its temporary path back; the file stays on disk.
    ~DownloadTaskCURL() override;

    void cancel() override;

    // Main thread: a file task claims its temporary file, makes its folder and opens the
    // file; a failure is left in the error fields.
    void init(const std::string& storagePath, const std::string& tempSuffix);
    void setError(int code, int internalCode, const std::string& text);
    // Under _mutex: the temporary file emptied and opened again.
    void restartTempFile();
    void closeFile();

    std::mutex _mutex;
    bool _acceptRanges = false;
    bool _headerAchieved = false;
    int64_t _totalBytesExpected = 0;
    std::string _header;
    int64_t _bytesReceived = 0;
    int64_t _totalBytesReceived = 0;
    int _errorCode = 0;
    int _errorCodeInternal = 0;
    std::string _errorStr;
    std::string _storagePath;
    std::string _tempPath;
    std::vector<unsigned char> _buf;
    FILE* _fp = nullptr;
    bool _cancelled = false;
    std::string _etagPath;
    // Whether this task holds _tempPath in the set of paths being written.
    bool _registeredTempPath = false;
};

typedef std::pair<std::shared_ptr<const DownloadTask>, DownloadTaskCURL*> TaskPair;

class DownloaderCURL::Impl {
public:
    explicit Impl(const DownloaderHints& hints) : _hints(hints) {}

    // Main thread: starts a worker when none runs.
    void startWorkerIfIdle(const std::shared_ptr<Impl>& self);
    bool workerRunning();
    // Main thread: the worker notices, ends its transfers and is joined.
    void stopWorker();

    const std::string& tempFileNameSuffix() const { return _hints.tempFileNameSuffix; }
    void pushRequest(const TaskPair& pair);
    void wakeWorker();
    void pushFinished(const TaskPair& pair);
    std::vector<TaskPair> takeFinished();
    std::vector<TaskPair> processing();
    std::pair<uint32_t, uint32_t> timeouts();
    void setTimeouts(uint32_t connect, uint32_t whole);

    // The CA file that transfers trust besides the system's; every new back end sets it.
    static void setCaFilePath(const std::string& path);
    static std::string caFilePath();

private:
    void run();
    // Ends the worker when this thread no longer is the back end's worker, or when no
    // transfer is left and none waits.
    bool shouldEnd(bool idle);
    // Takes waiting tasks into the multi handle while the limit allows.
    void startWaiting(CURLM* multi, std::vector<std::pair<CURL*, TaskPair>>& handles);
    // A transfer of the multi handle is done: the content request follows the header
    // request, or the task ends.
    void transferDone(CURLM* multi, CURL* handle, CURLcode result,
                      std::vector<std::pair<CURL*, TaskPair>>& handles);
    void setUpHandle(CURL* handle, DownloadTaskCURL& backend, const DownloadTask& task, bool headerOnly);
    // Evaluates the header request; false when the task ends on it.
    bool checkHeader(CURL* handle, const DownloadTask& task, DownloadTaskCURL& backend);
    void endTask(const TaskPair& pair);
    void removeProcessing(const TaskPair& pair);

    DownloaderHints _hints;
    std::mutex _hintsMutex;
    std::mutex _threadMutex;
    // The last worker started; it may have ended on its own, not yet joined.
    std::thread _worker;
    std::thread::id _workerId;
    CURLM* _multi = nullptr;
    std::mutex _requestMutex;
    std::deque<TaskPair> _requestQueue;
    std::mutex _processingMutex;
    std::vector<TaskPair> _processingSet;
    std::mutex _finishedMutex;
    std::deque<TaskPair> _finishedQueue;
};

} // namespace network
} // namespace gx
