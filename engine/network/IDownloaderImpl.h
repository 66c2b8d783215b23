#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gx {
namespace network {

class DownloadTask;

// A back end's own record of one task.
class IDownloadTask {
public:
    virtual ~IDownloadTask() {}
    // The task still ends with one finish report.
    virtual void cancel() = 0;
};

// A transfer back end of the downloader: it starts tasks and reports their progress and
// their end on the main thread.
class IDownloaderImpl {
public:
    // (buffer, buffer length) -> bytes copied out of a memory task's received data.
    typedef std::function<int64_t(void*, int64_t)> TransferDataToBuffer;

    std::function<void(const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                       int64_t totalBytesExpected, const TransferDataToBuffer& transferDataToBuffer)>
        onProgress;
    std::function<void(const DownloadTask& task, int errorCode, int errorCodeInternal,
                       const std::string& errorStr, std::vector<unsigned char>& data)>
        onFinish;

    virtual ~IDownloaderImpl() {}
    // The task is queued and started; its end arrives through onFinish.
    virtual IDownloadTask* createBackendTask(const std::shared_ptr<const DownloadTask>& task) = 0;
    // Connect and whole-transfer time-outs in seconds for transfers set up afterwards.
    virtual void setTimeouts(uint32_t timeoutInSeconds, uint32_t timeoutInSecondsRead) = 0;
};

} // namespace network
} // namespace gx
