#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "network/Downloader.h"
#include "network/DownloadSessionTask.h"
#include "network/DownloadTaskWrapper.h"

namespace gx {
namespace network {

class DownloaderApple;

// The platform back end's session delegate: it starts the session tasks of the
// downloader's tasks and turns their main-thread events into progress and finish reports.
class DownloaderAppleImpl : public std::enable_shared_from_this<DownloaderAppleImpl> {
public:
    DownloaderAppleImpl(DownloaderApple* outer, const DownloaderHints& hints);
    ~DownloaderAppleImpl();

    const DownloaderHints& getHints() const { return _hints; }
    void setHints(const DownloaderHints& hints) { _hints = hints; }
    // Both return the session task's id.
    uint64_t createDataTask(const std::shared_ptr<const DownloadTask>& task);
    uint64_t createFileTask(const std::shared_ptr<const DownloadTask>& task);
    void cancel(uint64_t id);
    // File tasks leave their resume data; no callback follows.
    void doDestroy();

    // Where a file task's result goes: the storage path when absolute (also behind
    // "file://"), else that path in the documents folder.
    static std::string destinationOf(const std::string& storagePath);

private:
    struct Entry {
        std::unique_ptr<DownloadSessionTask> sessionTask;
        std::unique_ptr<DownloadTaskWrapper> wrapper;
    };

    uint64_t add(const std::shared_ptr<const DownloadTask>& task,
                 std::unique_ptr<DownloadSessionTask> sessionTask);
    void startOrQueue(uint64_t id);
    void start(uint64_t id);
    void advanceQueue();
    Entry* find(uint64_t id);
    std::string resumeDataPath(const DownloadTask& task) const;

    void didReceiveData(uint64_t id, std::vector<unsigned char>& chunk);
    void didWriteData(uint64_t id, int64_t bytesWritten, int64_t totalBytesWritten,
                      int64_t totalBytesExpected);
    void didResumeAtOffset(uint64_t id, int64_t offset);
    void didFinishDownloading(uint64_t id, Entry& entry);
    void didComplete(uint64_t id, int error, const std::string& errorText);

    DownloaderApple* _outer;
    DownloaderHints _hints;
    std::string _caFile;
    // 0 stands for a task that started at once, an id for one waiting to start.
    std::deque<uint64_t> _taskQueue;
    std::map<uint64_t, Entry> _taskDict;
    uint64_t _lastId = 0;
};

} // namespace network
} // namespace gx
