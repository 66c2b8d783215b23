#include "network/HttpClient.h"

#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#include "base/Log.h"
#include "base/RefPtr.h"
#include "scheduler/Scheduler.h"
#include "scheduler/ScheduledWork.h"
#include "network/CookieFile.h"

#include <openssl/crypto.h>

namespace gx {
namespace network {

namespace {
HttpClient* s_httpClient = nullptr;
}

HttpClient* HttpClient::getInstance() {
    if (s_httpClient == nullptr)
        s_httpClient = new (std::nothrow) HttpClient();
    return s_httpClient;
}

void HttpClient::destroyInstance() {
    HttpClient* client = s_httpClient;
    if (client == nullptr)
        return;
    s_httpClient = nullptr;
    // Transfers under way end within about a second, unanswered; the workers are joined, so
    // none of them runs once the client has gone (at a soft restart, at the program's end).
    {
        std::lock_guard<std::mutex> lock(client->_requestQueueMutex);
        client->_destroyed = true;
        client->_requestQueue.push_back(Job());
    }
    client->_sleepCondition.notify_one();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(client->_threadCountMutex);
        workers.swap(client->_workers);
    }
    for (std::thread& worker : workers)
        worker.join();
    std::vector<Job> abandoned;
    {
        std::lock_guard<std::mutex> lock(client->_requestQueueMutex);
        abandoned.swap(client->_abandonedJobs);
    }
    for (const Job& job : abandoned) {
        job.response->release();
        job.request->release();
    }
    client->decreaseThreadCount();
}

HttpClient::HttpClient() {
    std::memset(_responseMessage, 0, sizeof _responseMessage);
}

ScheduledWork::Queue HttpClient::mainQueue() {
    return ScheduledWork::queueOf();
}

HttpClient::~HttpClient() {
    std::lock_guard<std::mutex> lock(_cookieFileMutex);
    if (!_cookieFilename.empty() && _cookie)
        _cookie->writeCookieFile();
    _cookie.reset();
}

void HttpClient::send(HttpRequest* request) {
    if (refusedAfterDestroy(request))
        return;
    startNetworkThreadOnce();
    if (request == nullptr)
        return;
    request->retain();
    Job job{request, new (std::nothrow) HttpResponse(request), mainQueue()};
    if (job.response == nullptr) {
        log("HttpClient: out of memory for the response to %s", request->getUrl());
        request->release();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(_requestQueueMutex);
        _requestQueue.push_back(job);
    }
    _sleepCondition.notify_one();
}

void HttpClient::sendImmediate(HttpRequest* request) {
    if (request == nullptr || refusedAfterDestroy(request))
        return;
    request->retain();
    Job job{request, new (std::nothrow) HttpResponse(request), mainQueue()};
    if (job.response == nullptr) {
        log("HttpClient: out of memory for the response to %s", request->getUrl());
        request->release();
        return;
    }
    // Counted before the thread exists, so destroyInstance cannot free the client under it.
    increaseThreadCount();
    try {
        startWorker([this, job] { networkThreadAlone(job); });
    } catch (const std::system_error& error) {
        log("HttpClient: cannot start a thread for %s: %s", request->getUrl(), error.what());
        decreaseThreadCount();
        job.response->release();
        request->release();
    }
}

bool HttpClient::refusedAfterDestroy(const HttpRequest* request) {
    // A callback still holds the client it was called with: it starts nothing more.
    if (!_destroyed)
        return false;
    log("HttpClient: %s not sent, the client was destroyed", request ? request->getUrl() : "a request");
    return true;
}

bool HttpClient::startNetworkThreadOnce() {
    if (_isInited)
        return true;
    increaseThreadCount();
    try {
        startWorker([this] { networkThread(); });
        _isInited = true;
    } catch (const std::system_error& error) {
        log("HttpClient: cannot start the network thread: %s", error.what());
        decreaseThreadCount();
    }
    return true;
}

void HttpClient::startWorker(std::function<void()> work) {
    // Workers that have ended are joined here, so the list holds only the running ones; the
    // joins wait outside the lock, which an ending worker takes for its count.
    std::vector<std::thread> ended;
    {
        std::lock_guard<std::mutex> lock(_threadCountMutex);
        for (auto it = _workers.begin(); it != _workers.end();) {
            if (_endedWorkers.erase(it->get_id()) != 0) {
                ended.push_back(std::move(*it));
                it = _workers.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (std::thread& worker : ended)
        worker.join();
    std::thread started(std::move(work));
    std::lock_guard<std::mutex> lock(_threadCountMutex);
    _workers.push_back(std::move(started));
}

void HttpClient::networkThread() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(_requestQueueMutex);
            _sleepCondition.wait(lock, [this] { return !_requestQueue.empty(); });
            job = _requestQueue.front();
            _requestQueue.erase(_requestQueue.begin());
        }
        if (job.request == nullptr)
            break;
        processResponse(this, job.response, _responseMessage);
        handBack(job);
        // The thread waits for the next request, possibly until the process ends: the
        // transfer library's per-thread state goes now instead of being left behind.
        OPENSSL_thread_stop();
    }
    // Requests queued behind the end are not run; the main thread still releases them.
    std::vector<Job> leftover;
    {
        std::lock_guard<std::mutex> lock(_requestQueueMutex);
        leftover.swap(_requestQueue);
    }
    for (const Job& job : leftover) {
        if (job.request != nullptr)
            handBack(job);
    }
    workerEnds();
    decreaseThreadCount();
}

void HttpClient::networkThreadAlone(Job job) {
    char responseMessage[256] = {0};
    processResponse(this, job.response, responseMessage);
    handBack(job);
    workerEnds();
    decreaseThreadCount();
}

void HttpClient::handBack(Job job) {
    ScheduledWork::Queue queue = std::move(job.queue);
    // A destroyed client calls nothing back, and a request sent with no Director has nowhere
    // to answer: the main thread releases the job once it has joined this worker, whatever
    // becomes of its queue (the program may be ending).
    {
        std::lock_guard<std::mutex> lock(_requestQueueMutex);
        if (_destroyed || !queue) {
            _abandonedJobs.push_back(job);
            if (!_destroyed)
                log("HttpClient: no main-thread queue for the answer to %s", job.request->getUrl());
            return;
        }
    }
    // The pending dispatch keeps the client alive, and the job with it, wherever its
    // function ends: run on the main thread, or dropped unrun (a soft restart closed the
    // queue of the game that sent it), which the queue does on the main thread too, where
    // the request and the response are released.
    increaseThreadCount();
    std::shared_ptr<HttpClient> hold(this, [](HttpClient* client) { client->decreaseThreadCount(); });
    std::shared_ptr<const Job> reply(new Job(job), [](const Job* ended) {
        ended->response->release();
        ended->request->release();
        delete ended;
    });
    queue.push([hold, reply] { hold->dispatchResponseCallbacks(*reply); });
}

void HttpClient::dispatchResponseCallbacks(const Job& job) {
    HttpRequest* request = job.request;
    if (!_destroyed) {
        // Through a copy: the callback may replace itself, or let its request go.
        if (const HttpRequest::ResponseCallback callback = request->getCallback()) {
            callback(this, job.response);
        } else if (request->getTarget() && request->getSelector()) {
            const RefPtr<Ref> target(request->getTarget());
            (target.get()->*request->getSelector())(this, job.response);
        }
    }
}

void HttpClient::increaseThreadCount() {
    std::lock_guard<std::mutex> lock(_threadCountMutex);
    ++_threadCount;
}

void HttpClient::decreaseThreadCount() {
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(_threadCountMutex);
        last = --_threadCount == 0;
    }
    if (last)
        delete this;
}

void HttpClient::workerEnds() {
    std::lock_guard<std::mutex> lock(_threadCountMutex);
    _endedWorkers.insert(std::this_thread::get_id());
}

void HttpClient::setTimeoutForConnect(int value) {
    _timeoutForConnect = value;
}

int HttpClient::getTimeoutForConnect() {
    return _timeoutForConnect;
}

void HttpClient::setTimeoutForRead(int value) {
    _timeoutForRead = value;
}

int HttpClient::getTimeoutForRead() {
    return _timeoutForRead;
}

void HttpClient::setCookieFilename(const std::string& filename) {
    std::lock_guard<std::mutex> lock(_cookieFileMutex);
    _cookieFilename = filename;
    _cookie.reset();
    if (!filename.empty()) {
        _cookie.reset(new CookieFile(filename));
        _cookie->readCookieFile();
    }
}

std::string HttpClient::getCookieFilename() {
    std::lock_guard<std::mutex> lock(_cookieFileMutex);
    return _cookieFilename;
}

void HttpClient::setSSLVerification(const std::string& caFile) {
    std::lock_guard<std::mutex> lock(_sslCaFileMutex);
    _sslCaFilename = caFile;
}

std::string HttpClient::getSSLVerification() {
    std::lock_guard<std::mutex> lock(_sslCaFileMutex);
    return _sslCaFilename;
}

} // namespace network
} // namespace gx
