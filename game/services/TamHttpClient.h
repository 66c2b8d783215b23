#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/Ref.h"

namespace gx {
namespace network {
class DownloadTask;
class Downloader;
class HttpClient;
class HttpResponse;
} // namespace network
} // namespace gx

// The scripts' own HTTP facility. Each request is one client object that reports to a
// script handler on the main thread with one table: plain exchanges (post, get, a get
// whose reply is partly saved to a file, a post of a file's content) through the engine's
// HTTP client, and downloads through a process-wide pool of 8 engine downloaders.
//
// Files land only below the data folders (the writable folder and the caches folder):
// a folder elsewhere or a file name that is absolute, holds a ".." component or a
// backslash is refused with one log line.
//
// TamHttpClient.cpp: the plain exchanges and their replies; TamHttpClientPool.cpp: the
// download pool. Main thread only.
class TamHttpClient : public gx::Ref {
public:
    using DownloaderFactory = std::function<std::unique_ptr<gx::network::Downloader>()>;
    static constexpr int kSlotCount = 8;

    // An empty client: it starts nothing.
    TamHttpClient();
    ~TamHttpClient() override;

    // The request operations return the client (one reference, which the client gives up
    // after its final report) or null when the request is refused. Time-outs are seconds
    // and stay set on the engine's HTTP client for every later request.
    static TamHttpClient* post(const std::string& url, const std::string& body, int replyHandler,
                               bool inflate = true, int connectTimeout = 30, int readTimeout = 60,
                               bool immediate = false);
    static TamHttpClient* get(const std::string& url, int replyHandler, bool inflate = true,
                              int connectTimeout = 30, int readTimeout = 60, bool immediate = false);
    // The reply's part after "|{&&}|" goes to folder + fileName, which starts empty; an empty
    // folder means the run controller's update folder.
    static TamHttpClient* getToFolder(int replyHandler, int secondHandler, const std::string& url,
                                      const std::string& fileName, const std::string& folder = "",
                                      int connectTimeout = 30, int readTimeout = 60);
    static TamHttpClient* postFile(int replyHandler, int secondHandler, const std::string& url,
                                   const std::string& filePath, bool inflate = true, int connectTimeout = 30,
                                   int readTimeout = 60);
    // A file task to folder + fileName, or a task into memory when both are empty, on the
    // least busy of the first slotCount pooled downloaders. extraA and extraB are not used.
    static TamHttpClient* download(const std::string& url, const std::string& folder,
                                   const std::string& fileName, int replyHandler, int progressHandler,
                                   bool unzip = true, int extraA = 60, int extraB = 0, int slotCount = 1,
                                   const std::string& md5 = "", bool keepPartial = false);

    // Cancels the download; its error report follows.
    void stop();
    // Ends every download of the pool, without reports, and drops the pool: the next
    // download starts a new one whose task ids count from 0 again.
    static void stopAllDownloads();
    // Clamped to 1..8.
    static void setMaxDownloadSlots(int count);
    static int getMaxDownloadSlots();

    // The pool's downloaders come from here (null: the engine's downloader with its
    // default hints); a stand-in transfer back end for tests. Takes effect with the next pool.
    static void setDownloaderFactory(const DownloaderFactory& factory);
    // Downloads running on the slot.
    static int getBusyCount(int slot);

    int getSlot() const { return _slot; }
    const std::string& getTargetPath() const { return _targetPath; }
    // The download's task id, empty for plain exchanges.
    std::string getTaskId() const;

private:
    friend class TamHttpClientPool;

    static TamHttpClient* sendRequest(int type, const std::string& url, const std::string& body,
                                      int replyHandler, bool inflate, bool saveToFile, int connectTimeout,
                                      int readTimeout, bool immediate, const std::string& targetPath);
    void onHttpResponse(gx::network::HttpResponse* response);
    void callReplyHandler(int httpStatus, int total, const std::string* data);

    std::string _targetPath;
    std::string _folder;
    std::shared_ptr<const gx::network::DownloadTask> _task;
    int _replyHandler = 0;
    int _progressHandler = 0;
    std::string _message;
    int _totalExpected = 0;
    int _received = 0;
    int _status = 0;
    int _speed = 0;
    int _slot = 0;
    bool _inflateOrUnzip = true;
    bool _saveToFile = false;
};
