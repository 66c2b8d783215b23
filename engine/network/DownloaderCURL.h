#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "network/Downloader.h"
#include "network/IDownloaderImpl.h"
#include "scheduler/ScheduledWork.h"

namespace gx {
namespace network {

class DownloadTaskCURL;

// The downloader's transfer back end over libcurl: one worker thread drives every transfer
// of this back end, and a main-thread tick every 0.1 s reports progress and ends.
// DownloaderCURL.cpp holds the main-thread side, DownloaderCURLWorker.cpp the worker.
class DownloaderCURL : public IDownloaderImpl {
public:
    explicit DownloaderCURL(const DownloaderHints& hints);
    // Stops the tick: no report follows. A running worker ends its transfers and is joined.
    ~DownloaderCURL() override;

    IDownloadTask* createBackendTask(const std::shared_ptr<const DownloadTask>& task) override;
    void setTimeouts(uint32_t timeoutInSeconds, uint32_t timeoutInSecondsRead) override;

    class Impl;

private:
    // Installs the tick, paused, on the running scheduler when it is not there yet.
    void followMainScheduler();
    void onTick(float);
    // False when a handler destroyed the back end.
    bool reportProgress(const DownloadTask& task, DownloadTaskCURL& backend);
    // Valid during a progress report only: hands over a memory task's bytes so far.
    int64_t transferDataToBuffer(void* buffer, int64_t length);

    std::shared_ptr<Impl> _impl;
    TransferDataToBuffer _transferDataToBuffer;
    DownloadTaskCURL* _currentTask = nullptr;
    // Reports progress, paused while nothing runs, on the scheduler it was put on.
    ScheduledWork _tick;
    // Gone once the back end is being destroyed.
    std::shared_ptr<char> _alive;
};

} // namespace network
} // namespace gx
