#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "network/ResumeData.h"
#include "scheduler/ScheduledWork.h"

namespace gx {

namespace network {

// One transfer of the platform back end: a data task that hands over what it receives,
// or a download task that writes a file of its own. It runs on a thread of its own over
// libcurl; its events reach the main thread through a scheduler's function queue.
class DownloadSessionTask {
public:
    enum class Kind { DATA, DOWNLOAD };

    // Main-thread handlers, called in this order: data or writes (after a resume), then
    // the end.
    struct Events {
        std::function<void(std::vector<unsigned char>& chunk)> onData;
        std::function<void(int64_t bytesWritten, int64_t totalBytesWritten, int64_t totalBytesExpected)>
            onWrite;
        std::function<void(int64_t offset, int64_t totalBytesExpected)> onResume;
        // error: 0, or the libcurl code that ended the transfer, with its text. A download
        // task's file is valid during the call only.
        std::function<void(int error, const std::string& errorText)> onEnd;
    };

    struct Request {
        std::string url;
        // Longest silence, and longest connect, in seconds; 0 for the library's own.
        uint32_t timeoutInSeconds = 0;
        std::string caFile;
    };

    // A download task made from resume data goes on from its bytes.
    DownloadSessionTask(Kind kind, const Request& request, const ResumeData* resume = nullptr);
    // Cancels and waits for the thread; the task's own file is removed.
    ~DownloadSessionTask();
    DownloadSessionTask(const DownloadSessionTask&) = delete;
    DownloadSessionTask& operator=(const DownloadSessionTask&) = delete;

    // Main thread: starts the transfer.
    void resume(const ScheduledWork::Queue& queue, const Events& events);
    bool isStarted() const { return _thread.joinable(); }
    // Any thread; the task still ends with onEnd.
    void cancel();
    // Main thread: cancels, waits for the thread and gives the data to go on from later;
    // false when the server gave nothing to resume from. No event follows.
    bool cancelByProducingResumeData(ResumeData* out);

    Kind kind() const { return _kind; }
    const std::string& originalURL() const { return _request.url; }
    // After the end, on the main thread.
    long statusCode() const;
    int64_t countOfBytesExpectedToReceive() const;
    // A download task's file, complete once onEnd reports no error.
    const std::string& downloadedFile() const { return _file; }

private:
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    static int onProgress(void* self, int64_t, int64_t, int64_t, int64_t);
    void run();
    // The first bytes of the answer: its status decides whether the resumed bytes stay.
    bool answerStarts();
    void post(std::function<void()> function);

    Kind _kind;
    Request _request;
    bool _resumed = false;
    ResumeData _resume;
    ScheduledWork::Queue _queue;
    Events _events;
    std::thread _thread;
    std::atomic<bool> _cancelled{false};
    // When set, nothing more is posted.
    std::atomic<bool> _silenced{false};

    void* _handle = nullptr;
    std::string _file;
    FILE* _fp = nullptr;
    std::string _header;
    bool _answered = false;
    mutable std::mutex _mutex;
    long _status = 0;
    int64_t _expected = -1;
    int64_t _written = 0;
    bool _acceptRanges = false;
    std::string _validator;
};

} // namespace network
} // namespace gx
