/*
 * Connects the downloader interface to a shared delegate that does the transfers.
 * createBackendTask picks a data or file transfer by the storage path and returns a handle that
 * knows the delegate weakly, together with an id. A path that climbs out gets no transfer, only a
 * queued error.
 */
#include "network/DownloaderApple.h"

#include "network/DownloaderAppleImpl.h"
#include "network/StoragePath.h"
#include "scheduler/Scheduler.h"
#include "scheduler/ScheduledWork.h"

namespace gx {
namespace network {

namespace {

class DownloadTaskApple : public IDownloadTask {
public:
    DownloadTaskApple(const std::weak_ptr<DownloaderAppleImpl>& delegate, uint64_t id)
        : _delegate(delegate), _id(id) {}
    void cancel() override {
        // A task may outlive its downloader; the lock then fails and the cancel does nothing.
        // Otherwise it keeps the delegate alive during the call.
        if (auto delegate = _delegate.lock())
            delegate->cancel(_id);
    }

private:
    std::weak_ptr<DownloaderAppleImpl> _delegate;
    uint64_t _id;
};

} // namespace

DownloaderApple::DownloaderApple(const DownloaderHints& hints)
    : _delegate(std::make_shared<DownloaderAppleImpl>(this, hints)) {}

DownloaderApple::~DownloaderApple() {
    // Called explicitly, because a strong reference held elsewhere could keep the delegate alive
    // past the reset.
    _delegate->doDestroy();
    _delegate.reset();
}

IDownloadTask* DownloaderApple::createBackendTask(const std::shared_ptr<const DownloadTask>& task) {
    if (task->storagePath.empty())
        return new DownloadTaskApple(_delegate, _delegate->createDataTask(task));
    if (StoragePath::climbsOut(task->storagePath)) {
        // Refused before any transfer; reported on the main thread like every end.
        if (const ScheduledWork::Queue queue = ScheduledWork::queueOf()) {
            // Tells the queued function whether this downloader still exists; it is tested before
            // onFinish, a member, is read. The captured task stays alive until then.
            const std::weak_ptr<DownloaderAppleImpl> alive = _delegate;
            queue.push([this, alive, task] {
                std::vector<unsigned char> none;
                if (!alive.expired() && onFinish)
                    onFinish(*task, -1, 0, StoragePath::refusal(task->storagePath), none);
            });
        }
        // No transfer was created, so there is no id from the delegate to carry.
        return new DownloadTaskApple(_delegate, 0);
    }
    return new DownloadTaskApple(_delegate, _delegate->createFileTask(task));
}

void DownloaderApple::setTimeouts(uint32_t timeoutInSeconds, uint32_t timeoutInSecondsRead) {
    // Changes a copy and stores it whole, so the other hints keep their values.
    DownloaderHints hints = _delegate->getHints();
    hints.timeoutInSeconds = timeoutInSeconds;
    hints.timeoutInSecondsRead = timeoutInSecondsRead;
    _delegate->setHints(hints);
}

} // namespace network
} // namespace gx
