#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/net/HttpTransfer.h"

namespace sdk {

// The SDK's HTTP session package: transfers run on a few worker threads, several at
// once, and each request's completion is posted to the main queue exactly once. Pictures
// run on workers of their own, so account requests never wait behind them.
class HttpSession {
public:
    // Which workers a request runs on.
    enum class Lane { Requests, Pictures };
    struct Reply {
        // False when no HTTP answer came; `error` says why.
        bool answered = false;
        long status = 0;
        // The media type of the answer, lower-cased and without parameters.
        std::string contentType;
        std::string body;
        std::string error;
    };
    using Completion = std::function<void(const Reply&)>;
    // Asked on the worker before a redirect (301, 302, 303, 307 or 308; another 3xx is the
    // answer) is followed, with the address that answered, the one it points at and whether the
    // request that would go there carries a body (a 307 or 308 sends it again; a 303, or a 301
    // or 302 after a POST, goes on as a GET without it and without the headers about it);
    // false refuses the hop (the reason in `reason`) and the request fails unanswered.
    using RedirectCheck = std::function<bool(const std::string& from, const std::string& to, bool carriesBody,
                                             std::string* reason)>;

    explicit HttpSession(int workers = 4, int pictureWorkers = 2);
    ~HttpSession(); // stops: never waits on a slow peer
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    static HttpSession& shared();
    // waitForIdle on the shared session, at once when it was never made.
    static bool waitForSharedIdle(double seconds);
    // settle on the shared session, nothing when it was never made: a run that counts frames
    // calls it before each tick, so each reply is seen at the same frame every time.
    static void settleShared(double seconds);
    // cancelAll and stop on the shared session, nothing when it was never made: the game's
    // soft restart cancels, the program's end stops.
    static void cancelShared();
    static void stopShared();

    // Without a redirect check the request's own followRedirects applies. The session sets
    // the request's cancel flag. After stop the request completes at once, unanswered.
    void start(host::HttpTransfer::Request request, Completion completion, RedirectCheck redirects = nullptr,
               Lane lane = Lane::Requests);
    // Every request queued or under way ends unanswered with the error "cancelled", a transfer
    // within about a second (the time-outs alone let a peer that sends a byte now and then
    // hold it for ever); each still completes once. Later requests run as before.
    void cancelAll();
    // cancelAll, and the workers are joined; later requests are not sent.
    void stop();
    // Waits until no transfer is queued or running (their completions are then posted),
    // at most `seconds`; true when none is left.
    bool waitForIdle(double seconds);
    // waitForIdle; what is still queued or running after `seconds` is cancelled and waited for,
    // so a transfer that a peer holds up costs the bound once, not once a call, and always ends
    // the same way (unanswered, "cancelled").
    void settle(double seconds);
    int inFlight() const;

    // The media type of the last answer among raw header lines.
    static std::string contentTypeOf(const std::vector<std::string>& headerLines);

private:
    using CancelFlag = std::shared_ptr<std::atomic<bool>>;
    struct Job {
        host::HttpTransfer::Request request;
        Completion completion;
        RedirectCheck redirects;
        // The flag of the requests started since the last cancelAll.
        CancelFlag cancelled;
    };
    void work(Lane lane);
    std::deque<Job>& jobsOf(Lane lane) { return lane == Lane::Pictures ? _pictureJobs : _jobs; }

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _wakePictures;
    std::condition_variable _idle;
    std::deque<Job> _jobs;
    std::deque<Job> _pictureJobs;
    int _running = 0;
    bool _stopping = false;
    CancelFlag _cancelled;
    std::vector<std::thread> _workers;
};

} // namespace sdk
