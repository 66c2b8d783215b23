/*
 * Turns download requests into tasks for one of two back ends and passes the back end's reports on
 * to the public handlers. Each create method fills a DownloadTask and gives it to start(), which
 * either refuses it or has the back end make its counterpart. From then on, control returns
 * through the two callbacks that connectBackend installs, and the task's storage path decides
 * which success handler runs.
 */
#include "network/Downloader.h"

#include "network/DownloaderApple.h"
#include "network/DownloaderCURL.h"

namespace gx {
namespace network {

DownloadTask::DownloadTask() {}

DownloadTask::~DownloadTask() {}

void DownloadTask::cancel() const {
    // Empty until start() has stored the back end's task, and on a refused task; cancelling does
    // nothing then.
    if (backendTask)
        backendTask->cancel();
}

Downloader::Downloader() : Downloader(DownloaderHints()) {}

Downloader::Downloader(const DownloaderHints& hints, Backend backend) {
    if (backend == Backend::PLATFORM)
        _impl.reset(new DownloaderApple(hints));
    else
        _impl.reset(new DownloaderCURL(hints));
    connectBackend();
}

// The back end must not be null: connectBackend writes its callbacks into it at once.
Downloader::Downloader(std::unique_ptr<IDownloaderImpl> impl) : _impl(std::move(impl)) {
    connectBackend();
}

void Downloader::connectBackend() {
    // Captures this, which holds because the downloader owns the back end and cannot be copied or
    // moved. The public handlers are looked up at each call, so they may be set or replaced after
    // construction.
    _impl->onProgress = [this](const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                               int64_t totalBytesExpected, const IDownloaderImpl::TransferDataToBuffer&) {
        // Copies: a handler may destroy this downloader, and with it the callbacks.
        const auto progress = onTaskProgress;
        if (progress)
            progress(task, bytesReceived, totalBytesReceived, totalBytesExpected);
    };
    _impl->onFinish = [this](const DownloadTask& task, int errorCode, int errorCodeInternal,
                             const std::string& errorStr, std::vector<unsigned char>& data) {
        // The error code is tested first, so a failed file task does not reach a success handler.
        // A data task's bytes go by non-const reference, so the handler may move them out.
        if (errorCode != 0) {
            const auto error = onTaskError;
            if (error)
                error(task, errorCode, errorCodeInternal, errorStr);
        } else if (!task.storagePath.empty()) {
            const auto success = onFileTaskSuccess;
            if (success)
                success(task);
        } else {
            const auto success = onDataTaskSuccess;
            if (success)
                success(task, data);
        }
    };
}

Downloader::~Downloader() {
    // The back end goes first: its tick stops, so no callback follows.
    _impl.reset();
}

std::shared_ptr<const DownloadTask> Downloader::createDownloadDataTask(const std::string& srcUrl,
                                                                       const std::string& identifier) {
    auto task = std::make_shared<DownloadTask>();
    task->requestURL = srcUrl;
    task->identifier = identifier;
    // The task is built even for an empty URL, because onTaskError needs one to report, with its
    // identifier.
    return start(task, !srcUrl.empty(), "URL or is empty.");
}

std::shared_ptr<const DownloadTask> Downloader::createDownloadFileTask(const std::string& srcUrl,
                                                                       const std::string& storagePath,
                                                                       const std::string& identifier,
                                                                       const std::string& md5checksum,
                                                                       bool resumable) {
    auto task = std::make_shared<DownloadTask>();
    task->requestURL = srcUrl;
    task->storagePath = storagePath;
    task->identifier = identifier;
    task->expectedMD5 = md5checksum;
    task->resumable = resumable;
    return start(task, !srcUrl.empty() && !storagePath.empty(), "URL or storage path is empty.");
}

std::shared_ptr<const DownloadTask> Downloader::start(const std::shared_ptr<DownloadTask>& task, bool valid,
                                                      const char* refusal) {
    if (!valid) {
        // A copy: the handler may destroy this downloader, and with it the callback.
        if (const auto error = onTaskError)
            error(*task, -1, 0, refusal);
        // The error handler has already run inside the create call, before the caller sees this
        // null. Nothing may touch a member from here on, as the handler may have destroyed the
        // downloader.
        return nullptr;
    }
    // The back end returns an owning raw pointer, and the task's unique_ptr takes it over. During
    // this call the task has no backendTask yet.
    task->backendTask.reset(_impl->createBackendTask(task));
    return task;
}

} // namespace network
} // namespace gx
