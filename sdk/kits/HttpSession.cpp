/*
 * Runs HTTP transfers on worker threads fed by two queues, one per lane, and hands the replies to
 * the main queue. start queues a job together with the cancel flag current at that moment; work
 * takes it out, runs the transfer, posts the completion and then signals the idle waiters. One
 * mutex guards the queues, the running count, the stopping flag and the current cancel flag. The
 * shared session is also published through an atomic pointer, so waiting, cancelling or stopping
 * never creates it.
 */
#include "sdk/kits/HttpSession.h"

#include "host/app/MainQueue.h"
#include "host/net/CurlSetup.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <iterator>
#include <memory>

namespace sdk {

HttpSession::HttpSession(int workers, int pictureWorkers)
    : _cancelled(std::make_shared<std::atomic<bool>>(false)) {
    // libcurl's global set-up on the thread that makes the session, not on a worker.
    host::CurlSetup::initOnce();
    // A count of zero or less still gives one worker, as a lane without any would leave its jobs
    // queued for ever.
    for (int i = 0; i < std::max(1, workers); ++i)
        _workers.emplace_back([this] { work(Lane::Requests); });
    for (int i = 0; i < std::max(1, pictureWorkers); ++i)
        _workers.emplace_back([this] { work(Lane::Pictures); });
}

HttpSession::~HttpSession() {
    stop();
}

void HttpSession::cancelAll() {
    std::lock_guard<std::mutex> lock(_mutex);
    // Jobs already started share the old flag, so setting it ends them all; the fresh flag goes to
    // later jobs and leaves them untouched.
    _cancelled->store(true);
    _cancelled = std::make_shared<std::atomic<bool>>(false);
}

void HttpSession::stop() {
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
        _cancelled->store(true);
        // Taking the threads out under the lock lets a second stop, such as the destructor's, find
        // an empty list and join nothing twice. The joins come after the lock is released, because
        // the workers need it to finish.
        workers.swap(_workers);
    }
    _wake.notify_all();
    _wakePictures.notify_all();
    // The queued requests are drained, each at once: their flag is set.
    for (std::thread& worker : workers)
        worker.join();
}

namespace {

std::atomic<HttpSession*> sharedSession{nullptr};

const int kMaxRedirects = 10;

// The codes that send a request on; another 3xx (choices, not modified, use proxy) is an answer.
bool sendsOn(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Whether a header line describes the request's body, and so goes when the body goes.
bool describesBody(const std::string& line) {
    static const char* const kNames[] = {"content-type",     "content-length",   "content-encoding",
                                         "content-language", "content-location", "digest",
                                         "last-modified"};
    // "Content-Type: text/plain" is compared as "content-type"; a line without a colon is compared
    // whole.
    std::string name = line.substr(0, line.find(':'));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// Follows redirects one hop at a time, each hop asked of the check first.
host::HttpTransfer::Result runChecked(host::HttpTransfer::Request request,
                                      const HttpSession::RedirectCheck& check) {
    // With the transfer's own following off, each redirect comes back here with its target.
    request.followRedirects = false;
    for (int hop = 0;; ++hop) {
        host::HttpTransfer::Result result = host::HttpTransfer::run(request);
        if (!result.answered || !sendsOn(result.status) || result.redirectURL.empty())
            return result;
        // As the transfer itself would: 303, and 301 or 302 after a POST, go on as a GET.
        const bool asGet = result.status == 303 ||
                           ((result.status == 301 || result.status == 302) && request.method == "POST");
        std::string reason;
        // hop starts at 0, so ten redirects are followed and the eleventh is refused without
        // asking the check.
        if (hop >= kMaxRedirects)
            reason = "too many redirects";
        else if (!check(request.url, result.redirectURL, !asGet && !request.body.empty(), &reason) &&
                 reason.empty())
            reason = "refused";
        // The reason text decides, so a check that allows a hop must leave it empty.
        if (!reason.empty()) {
            host::HttpTransfer::Result refused;
            // The address is cut at its query, which keeps the parameters out of the error text.
            refused.error = "redirect to " + result.redirectURL.substr(0, result.redirectURL.find('?')) +
                            " not followed: " + reason;
            return refused;
        }
        // Other redirects, such as a 307, keep method, body and headers for the next hop.
        if (asGet) {
            request.method = "GET";
            request.body.clear();
            request.headers.erase(
                std::remove_if(request.headers.begin(), request.headers.end(), describesBody),
                request.headers.end());
        }
        request.url = result.redirectURL;
    }
}

} // namespace

HttpSession& HttpSession::shared() {
    // The main queue is made first so that it outlives the session's workers at exit.
    host::MainQueue::main();
    static HttpSession session;
    // Stored only once the session is fully built, so the other static calls see either nothing or
    // a usable session.
    sharedSession.store(&session);
    return session;
}

bool HttpSession::waitForSharedIdle(double seconds) {
    HttpSession* session = sharedSession.load();
    return session == nullptr || session->waitForIdle(seconds);
}

void HttpSession::settleShared(double seconds) {
    if (HttpSession* session = sharedSession.load())
        session->settle(seconds);
}

void HttpSession::cancelShared() {
    if (HttpSession* session = sharedSession.load())
        session->cancelAll();
}

void HttpSession::stopShared() {
    if (HttpSession* session = sharedSession.load())
        session->stop();
}

void HttpSession::start(host::HttpTransfer::Request request, Completion completion, RedirectCheck redirects,
                        Lane lane) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // The test and the push share one lock: a job is either queued before stop, and then
        // drained by the workers, or answered below.
        if (!_stopping) {
            jobsOf(lane).push_back(
                Job{std::move(request), std::move(completion), std::move(redirects), _cancelled});
            (lane == Lane::Pictures ? _wakePictures : _wake).notify_one();
            return;
        }
    }
    // Even this answer goes through the main queue, so the completion does not run inside the
    // caller's start.
    auto reply = std::make_shared<Reply>();
    reply->error = "cancelled";
    host::MainQueue::main().async([completion = std::move(completion), reply] { completion(*reply); });
}

std::string HttpSession::contentTypeOf(const std::vector<std::string>& headerLines) {
    std::string type;
    for (const std::string& line : headerLines) {
        // A status line opens a new block of headers, so the type of an earlier answer is dropped:
        // a 302 with text/html followed by a 200 without a type gives an empty string.
        if (line.compare(0, 5, "HTTP/") == 0) {
            type.clear();
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (name != "content-type")
            continue;
        std::string value = line.substr(colon + 1);
        // " Text/HTML; charset=utf-8" loses its parameters here, then its outer blanks, and ends
        // as "text/html".
        const size_t semicolon = value.find(';');
        if (semicolon != std::string::npos)
            value.erase(semicolon);
        const size_t first = value.find_first_not_of(" \t");
        const size_t last = value.find_last_not_of(" \t\r\n");
        type = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
        std::transform(type.begin(), type.end(), type.begin(),
                       [](unsigned char c) { return std::tolower(c); });
    }
    return type;
}

void HttpSession::work(Lane lane) {
    std::deque<Job>& jobs = jobsOf(lane);
    std::condition_variable& wake = lane == Lane::Pictures ? _wakePictures : _wake;
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            wake.wait(lock, [this, &jobs] { return _stopping || !jobs.empty(); });
            // The wait ends with an empty queue only when stopping, so a worker leaves after its
            // lane is drained, not before.
            if (jobs.empty())
                return;
            job = std::move(jobs.front());
            jobs.pop_front();
            // Raised under the same lock as the pop, so waitForIdle cannot look while the job is
            // in neither count.
            ++_running;
        }
        host::HttpTransfer::Result result;
        if (job.cancelled->load()) {
            result.error = "cancelled";
        } else {
            // The request gets a bare pointer; the job's share of the flag keeps it valid through
            // the transfer, even after cancelAll has replaced the session's own.
            job.request.cancelled = job.cancelled.get();
            result =
                job.redirects ? runChecked(job.request, job.redirects) : host::HttpTransfer::run(job.request);
        }
        auto reply = std::make_shared<Reply>();
        reply->answered = result.answered;
        reply->status = result.status;
        reply->contentType = contentTypeOf(result.headerLines);
        reply->body = result.body;
        reply->error = result.error;
        // Posted before the running count drops, so once waitForIdle returns true the completions
        // are already on the main queue, though perhaps not yet run.
        host::MainQueue::main().async(
            [completion = std::move(job.completion), reply] { completion(*reply); });
        {
            std::lock_guard<std::mutex> lock(_mutex);
            --_running;
        }
        _idle.notify_all();
    }
}

bool HttpSession::waitForIdle(double seconds) {
    std::unique_lock<std::mutex> lock(_mutex);
    return _idle.wait_for(lock, std::chrono::duration<double>(seconds),
                          [this] { return _jobs.empty() && _pictureJobs.empty() && _running == 0; });
}

void HttpSession::settle(double seconds) {
    if (waitForIdle(seconds))
        return;
    // The first wait ran out. Cancelled jobs still pass through the workers to be answered, hence
    // the second wait, which has the same bound: the whole call takes up to about twice `seconds`.
    cancelAll();
    waitForIdle(seconds);
}

int HttpSession::inFlight() const {
    std::lock_guard<std::mutex> lock(_mutex);
    // A job counts from its queueing until its completion is posted, not until that completion has
    // run.
    return int(_jobs.size() + _pictureJobs.size()) + _running;
}

} // namespace sdk
