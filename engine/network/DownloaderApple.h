#pragma once

#include <cstdint>
#include <memory>

#include "network/Downloader.h"
#include "network/IDownloaderImpl.h"

namespace gx {
namespace network {

class DownloaderAppleImpl;

// The platform download back end: each task is one transfer of a session whose events
// all arrive on the main thread, and an interrupted file download keeps its resume data
// in the storage path plus the temporary suffix.
class DownloaderApple : public IDownloaderImpl {
public:
    explicit DownloaderApple(const DownloaderHints& hints);
    // Running file tasks leave their resume data; no callback follows.
    ~DownloaderApple() override;

    IDownloadTask* createBackendTask(const std::shared_ptr<const DownloadTask>& task) override;
    void setTimeouts(uint32_t timeoutInSeconds, uint32_t timeoutInSecondsRead) override;

private:
    std::shared_ptr<DownloaderAppleImpl> _delegate;
};

} // namespace network
} // namespace gx
