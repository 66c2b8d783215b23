#include "host/net/TransferThreads.h"

#include <utility>

#include "host/app/MainQueue.h"
#include "host/net/CurlSetup.h"

namespace host {

TransferThreads& TransferThreads::shared() {
    // Made after the main queue, so destroyed before it: a transfer answers through it.
    MainQueue::main();
    static TransferThreads threads;
    return threads;
}

TransferThreads::~TransferThreads() {
    stop();
}

TransferThreads::CancelFlag TransferThreads::start(std::function<void(const std::atomic<bool>&)> work) {
    // libcurl's global set-up on the thread that starts transfers, not on a worker.
    CurlSetup::initOnce();
    std::lock_guard<std::mutex> lock(_mutex);
    if (_stopped)
        return nullptr;
    joinEndedLocked();
    Transfer transfer;
    transfer.cancelled = std::make_shared<std::atomic<bool>>(false);
    transfer.done = std::make_shared<std::atomic<bool>>(false);
    transfer.thread =
        std::thread([work = std::move(work), cancelled = transfer.cancelled, done = transfer.done] {
            work(*cancelled);
            done->store(true);
        });
    CancelFlag flag = transfer.cancelled;
    _transfers.push_back(std::move(transfer));
    return flag;
}

void TransferThreads::cancelAll() {
    std::lock_guard<std::mutex> lock(_mutex);
    for (Transfer& transfer : _transfers)
        transfer.cancelled->store(true);
}

void TransferThreads::stop() {
    std::vector<Transfer> transfers;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopped = true;
        for (Transfer& transfer : _transfers)
            transfer.cancelled->store(true);
        transfers.swap(_transfers);
    }
    // Outside the lock: a transfer's own work may start another, which is refused.
    for (Transfer& transfer : transfers)
        transfer.thread.join();
}

std::size_t TransferThreads::running() {
    std::lock_guard<std::mutex> lock(_mutex);
    joinEndedLocked();
    return _transfers.size();
}

void TransferThreads::joinEndedLocked() {
    for (auto it = _transfers.begin(); it != _transfers.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = _transfers.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace host
