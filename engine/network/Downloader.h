#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "network/IDownloaderImpl.h"

namespace gx {
namespace network {

struct DownloaderHints {
    // Transfers running at once; 0 for no limit.
    uint32_t countOfMaxProcessingTasks = 6;
    // Connect time-out; 0 leaves the transfer library's own.
    uint32_t timeoutInSeconds = 45;
    // Time-out of a whole transfer; 0 for none.
    uint32_t timeoutInSecondsRead = 0;
    // The file a download writes before its final rename is the storage path plus this.
    std::string tempFileNameSuffix = ".tmp";
};

class DownloadTask {
public:
    DownloadTask();
    virtual ~DownloadTask();
    DownloadTask(const DownloadTask&) = delete;
    DownloadTask& operator=(const DownloadTask&) = delete;

    // Asks the back end to stop; the task still ends with one success or error callback.
    void cancel() const;

    std::string identifier;
    std::string requestURL;
    // Empty for a download into memory.
    std::string storagePath;
    // 32 lower-case hex digits, or empty for no check.
    std::string expectedMD5;
    // A failed file download keeps its partial file for a later task of the same path.
    bool resumable = false;
    std::unique_ptr<IDownloadTask> backendTask;
};

// Downloads into memory or into files; every callback runs on the main thread.
class Downloader {
public:
    // Which transfer back end a downloader builds; the game always uses TRANSFER.
    enum class Backend { TRANSFER, PLATFORM };

    Downloader();
    explicit Downloader(const DownloaderHints& hints, Backend backend = Backend::TRANSFER);
    // Over a back end of the caller's (a stand-in in tests).
    explicit Downloader(std::unique_ptr<IDownloaderImpl> impl);
    // No callback arrives after this.
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // Empty when the URL is empty (onTaskError has then been called already).
    std::shared_ptr<const DownloadTask> createDownloadDataTask(const std::string& srcUrl,
                                                               const std::string& identifier = "");
    // Empty when the URL or the path is empty (onTaskError has then been called already).
    std::shared_ptr<const DownloadTask> createDownloadFileTask(const std::string& srcUrl,
                                                               const std::string& storagePath,
                                                               const std::string& identifier = "",
                                                               const std::string& md5checksum = "",
                                                               bool resumable = false);

    std::function<void(const DownloadTask& task, std::vector<unsigned char>& data)> onDataTaskSuccess;
    std::function<void(const DownloadTask& task)> onFileTaskSuccess;
    std::function<void(const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                       int64_t totalBytesExpected)>
        onTaskProgress;
    std::function<void(const DownloadTask& task, int errorCode, int errorCodeInternal,
                       const std::string& errorStr)>
        onTaskError;

private:
    void connectBackend();
    std::shared_ptr<const DownloadTask> start(const std::shared_ptr<DownloadTask>& task, bool valid,
                                              const char* refusal);

    std::unique_ptr<IDownloaderImpl> _impl;
};

} // namespace network
} // namespace gx
