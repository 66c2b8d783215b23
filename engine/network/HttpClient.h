#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <functional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "scheduler/ScheduledWork.h"

namespace gx {

namespace network {

class CookieFile;

// The engine's HTTP client: one per process (until destroyInstance). Requests run on
// worker threads; each answer reaches its request's callback on the main thread, through
// the Director's main-thread function queue. `send` queues a request for the one queue
// thread (in order); `sendImmediate` gives it a thread of its own.
//
// Lifetime: destroyInstance ends the transfers under way (within about a second), joins
// the workers and drops the process's hold; the client goes when its last pending
// main-thread dispatch is done. Answers that arrive after destroyInstance reach no
// callback; their request and response are still released on the main thread.
// Each request answers through the queue of the Director current when it was sent: a
// client made while a soft restart tears the old game down serves the new game too.
class HttpClient {
public:
    static HttpClient* getInstance();
    static void destroyInstance();

    // Main thread. Starts the queue thread on first use; a null request does nothing more.
    void send(HttpRequest* request);
    // Main thread. Runs the request on a thread of its own; a null request is ignored.
    void sendImmediate(HttpRequest* request);

    // Seconds; both apply to every request processed from now on, queued ones included.
    void setTimeoutForConnect(int value);
    int getTimeoutForConnect();
    // Seconds without a byte received before a transfer is given up.
    void setTimeoutForRead(int value);
    int getTimeoutForRead();

    // Keeps cookies across requests and in this file (read now if it exists, written when
    // the client goes). Empty turns cookies off.
    void setCookieFilename(const std::string& filename);
    std::string getCookieFilename();
    // A PEM file of CAs trusted besides the system's.
    void setSSLVerification(const std::string& caFile);
    std::string getSSLVerification();

    // Runs one request to its end on the calling thread and fills its response. The
    // failure text is cut to fit the 256-byte buffer.
    static void processResponse(HttpClient* client, HttpResponse* response, char* responseMessage);

private:
    // A request with its response and the main-thread queue of the game that sent it; a
    // job without a request ends the queue thread.
    struct Job {
        HttpRequest* request = nullptr;
        HttpResponse* response = nullptr;
        ScheduledWork::Queue queue;
    };

    HttpClient();
    virtual ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    bool startNetworkThreadOnce();
    // True, with a log line, once the client was destroyed.
    bool refusedAfterDestroy(const HttpRequest* request);
    // Main thread: starts a worker, joining the ones that have ended.
    void startWorker(std::function<void()> work);
    // The worker's last step before it gives up its count.
    void workerEnds();
    void networkThread();
    void networkThreadAlone(Job job);
    // Hands a finished job to the main thread, which calls back (unless the client was
    // destroyed meanwhile) and releases the response and the request.
    void handBack(Job job);
    void dispatchResponseCallbacks(const Job& job);
    // The queue of the Director of the moment; null without one.
    static ScheduledWork::Queue mainQueue();

    void increaseThreadCount();
    void decreaseThreadCount();

    bool _isInited = false;

    std::atomic<int> _timeoutForConnect{30};
    std::atomic<int> _timeoutForRead{60};

    // Guards the count and the two lists of workers.
    std::mutex _threadCountMutex;
    int _threadCount = 1;
    std::vector<std::thread> _workers;
    std::unordered_set<std::thread::id> _endedWorkers;

    std::atomic<bool> _destroyed{false};

    std::mutex _requestQueueMutex;
    std::condition_variable _sleepCondition;
    std::vector<Job> _requestQueue;
    // Jobs that ended after the client was destroyed; released by destroyInstance.
    std::vector<Job> _abandonedJobs;

    std::mutex _cookieFileMutex;
    std::string _cookieFilename;
    std::unique_ptr<CookieFile> _cookie;

    std::mutex _sslCaFileMutex;
    std::string _sslCaFilename;

    char _responseMessage[256];
};

} // namespace network
} // namespace gx
