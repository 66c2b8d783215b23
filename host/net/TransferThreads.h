#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace host {

// The host's transfers that run on threads of their own (a web view's loads, the payment
// provider's notice), each with a cancel flag that its transfer reads at least once a second
// (`HttpTransfer::Request::cancelled`). Cancelling never waits on a peer: a peer that sends a
// byte now and then, which no silence limit ends, holds nothing. The program's end stops them
// all (cancelled and joined) while what they use still lives; a soft restart cancels them.
class TransferThreads {
public:
    using CancelFlag = std::shared_ptr<std::atomic<bool>>;

    // The one the host's transfers run on; stopped at the latest when it is destroyed, before
    // the main queue that the transfers answer through.
    static TransferThreads& shared();

    TransferThreads() = default;
    ~TransferThreads(); // stop
    TransferThreads(const TransferThreads&) = delete;
    TransferThreads& operator=(const TransferThreads&) = delete;

    // Runs `work` on a thread of its own with the flag that the returned one sets (which the
    // caller may keep to cancel this transfer alone). Null, and nothing runs, once stopped.
    CancelFlag start(std::function<void(const std::atomic<bool>& cancelled)> work);
    // Sets the flag of every transfer under way; later ones run as before.
    void cancelAll();
    // cancelAll, then joins every thread; later starts are refused.
    void stop();
    // Transfers whose thread has not ended yet.
    std::size_t running();

private:
    struct Transfer {
        std::thread thread;
        CancelFlag cancelled;
        std::shared_ptr<std::atomic<bool>> done;
    };
    // Joins the threads that ended (at once); the caller holds the lock.
    void joinEndedLocked();

    std::mutex _mutex;
    std::vector<Transfer> _transfers;
    bool _stopped = false;
};

} // namespace host
