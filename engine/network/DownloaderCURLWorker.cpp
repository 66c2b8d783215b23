// The worker thread of a DownloaderCURL: every transfer of the back end runs here over
// the libcurl multi interface. Results reach the main thread only through the tick.

#include "base/Log.h"
#include "io/FileUtils.h"
#include "io/MD5Digest.h"
#include "network/DownloaderCURLImpl.h"
#include "network/ResumeHeader.h"

#include "host/net/CurlSetup.h"

#include <algorithm>
#include <cstdio>

namespace gx {
namespace network {

namespace {

typedef std::vector<std::pair<CURL*, TaskPair>> HandleMap;

// The header request sends its header lines through the write callback, so after a redirect
// _header holds the lines of each response in turn. Returning the full length tells libcurl that
// all was taken.
size_t onHeaderData(char* data, size_t size, size_t count, void* userdata) {
    auto* backend = static_cast<DownloadTaskCURL*>(userdata);
    const size_t length = size * count;
    backend->_header.append(data, length);
    return length;
}

size_t onContentData(char* data, size_t size, size_t count, void* userdata) {
    auto* backend = static_cast<DownloadTaskCURL*>(userdata);
    std::lock_guard<std::mutex> lock(backend->_mutex);
    // Returning less than was offered makes libcurl abort the transfer; transferDone then ends the
    // task with -3.
    if (backend->_cancelled)
        return 0;
    int64_t written = 0;
    if (backend->_fp) {
        // libcurl passes size as 1, so the item count of fwrite is a byte count. A full disk gives
        // a short count, which stops the transfer as well.
        written = int64_t(std::fwrite(data, size, count, backend->_fp));
    } else {
        const size_t length = size * count;
        std::vector<unsigned char>& buffer = backend->_buf;
        // At least doubles the room: with capacity 16384 and 16000 bytes held, a chunk of 1000
        // reserves 32768, so a long download is not copied over for each chunk.
        if (buffer.capacity() - buffer.size() < length)
            buffer.reserve(std::max(buffer.capacity() * 2, buffer.size() + length));
        buffer.insert(buffer.end(), data, data + length);
        written = int64_t(length);
    }
    if (written > 0) {
        backend->_bytesReceived += written;
        backend->_totalBytesReceived += written;
    }
    return size_t(written);
}

} // namespace

// Tells the worker whether to end: without idle only because stopWorker took its id away, with
// idle also because no work is left.
bool DownloaderCURL::Impl::shouldEnd(bool idle) {
    std::lock_guard<std::mutex> lock(_threadMutex);
    if (_workerId != std::this_thread::get_id())
        return true;
    if (!idle)
        return false;
    // A task queued while this worker is about to end is never stranded.
    std::lock_guard<std::mutex> requestLock(_requestMutex);
    if (!_requestQueue.empty())
        return false;
    // Still under both locks. A task pushed before this point was seen above and keeps the worker;
    // one pushed later finds no id in startWorkerIfIdle and gets a new worker.
    _workerId = std::thread::id();
    return true;
}

void DownloaderCURL::Impl::run() {
    CURLM* multi = curl_multi_init();
    {
        std::lock_guard<std::mutex> lock(_threadMutex);
        _multi = multi;
    }
    HandleMap handles;
    int running = 0;
    CURLMcode failure = CURLM_OK;
    while (multi && !shouldEnd(false)) {
        // With nothing running yet there is nothing to wait for: freshly added handles go straight
        // to curl_multi_perform.
        if (running > 0) {
            // Waits on libcurl's descriptors; a new task or the back end's end wakes it.
            failure = curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
            if (failure != CURLM_OK)
                break;
        }
        if (!handles.empty()) {
            do {
                failure = curl_multi_perform(multi, &running);
            } while (failure == CURLM_CALL_MULTI_PERFORM);
            if (failure != CURLM_OK)
                break;
            int left = 0;
            // The handle and the result are passed on as values, because the message does not
            // outlive the removal of its handle in transferDone.
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE)
                    transferDone(multi, message->easy_handle, message->data.result, handles);
            }
        }
        startWaiting(multi, handles);
        if (handles.empty() && shouldEnd(true))
            break;
    }
    // A worker that fails leaves no task behind: its transfers end with the error.
    for (auto& entry : handles) {
        // Also reached for transfers that stopWorker cuts off; the tick has stopped by then, so
        // those are not reported. An easy handle has to leave the multi handle before it is freed.
        curl_multi_remove_handle(multi, entry.first);
        curl_easy_cleanup(entry.first);
        {
            std::lock_guard<std::mutex> lock(entry.second.second->_mutex);
            entry.second.second->setError(-3, int(failure), curl_multi_strerror(failure));
        }
        removeProcessing(entry.second);
        pushFinished(entry.second);
    }
    if (failure != CURLM_OK)
        log("DownloaderCURL: the transfers stopped: %s", curl_multi_strerror(failure));
    std::lock_guard<std::mutex> lock(_threadMutex);
    // Cleared and freed under the lock, so a wake-up from the main thread meets either a live
    // handle or null.
    _multi = nullptr;
    if (multi)
        curl_multi_cleanup(multi);
    if (_workerId == std::this_thread::get_id())
        _workerId = std::thread::id();
}

void DownloaderCURL::Impl::startWaiting(CURLM* multi, HandleMap& handles) {
    // Read without _hintsMutex, since only the timeouts change after construction. One entry
    // covers a task's header and content request, so a task counts once against the limit; 0 means
    // no limit.
    const uint32_t limit = _hints.countOfMaxProcessingTasks;
    while (limit == 0 || handles.size() < limit) {
        TaskPair pair;
        {
            std::lock_guard<std::mutex> lock(_requestMutex);
            if (_requestQueue.empty())
                return;
            pair = _requestQueue.front();
            _requestQueue.pop_front();
        }
        DownloadTaskCURL& backend = *pair.second;
        {
            std::lock_guard<std::mutex> lock(backend._mutex);
            backend._acceptRanges = false;
            backend._headerAchieved = false;
            backend._totalBytesExpected = 0;
            backend._header.clear();
            backend._bytesReceived = 0;
            backend._totalBytesReceived = 0;
            backend.setError(0, 0, "");
        }
        CURL* handle = curl_easy_init();
        if (!handle) {
            backend.setError(-3, 0, "Alloc curl handle failed.");
            pushFinished(pair);
            continue;
        }
        setUpHandle(handle, backend, *pair.first, true);
        const CURLMcode added = curl_multi_add_handle(multi, handle);
        if (added != CURLM_OK) {
            curl_easy_cleanup(handle);
            backend.setError(-3, int(added), curl_multi_strerror(added));
            pushFinished(pair);
            continue;
        }
        handles.emplace_back(handle, pair);
        std::lock_guard<std::mutex> lock(_processingMutex);
        _processingSet.push_back(pair);
    }
}

void DownloaderCURL::Impl::setUpHandle(CURL* handle, DownloadTaskCURL& backend, const DownloadTask& task,
                                       bool headerOnly) {
    curl_easy_setopt(handle, CURLOPT_URL, task.requestURL.c_str());
    host::CurlSetup::webProtocolsOnly(handle);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, headerOnly ? &onHeaderData : &onContentData);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &backend);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 1L);
    // An HTTP error such as 404 thus ends as CURLE_OK, and checkHeader judges the status itself.
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 0L);
    // Keeps libcurl from using signals for timeouts, which do not go with several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    if (headerOnly) {
        curl_easy_setopt(handle, CURLOPT_HEADER, 1L);
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else {
        std::lock_guard<std::mutex> lock(backend._mutex);
        // With 1000 bytes in the temporary file the content is asked for from byte 1000 on, and
        // append mode puts it behind them.
        if (backend._acceptRanges && backend._totalBytesReceived > 0)
            curl_easy_setopt(handle, CURLOPT_RESUME_FROM_LARGE, curl_off_t(backend._totalBytesReceived));
    }
    const std::pair<uint32_t, uint32_t> limits = timeouts();
    if (limits.first)
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, long(limits.first));
    if (limits.second)
        curl_easy_setopt(handle, CURLOPT_TIMEOUT, long(limits.second));
    // Below 1 byte per second for 5 seconds the transfer is given up, so a stalled server does not
    // hold a place.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 5L);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 2L);
    host::CurlSetup::verifiedTls(handle, caFilePath());
}

bool DownloaderCURL::Impl::checkHeader(CURL* handle, const DownloadTask& task, DownloadTaskCURL& backend) {
    long status = 0;
    CURLcode code = curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK) {
        backend.setError(-3, int(code), curl_easy_strerror(code));
        return false;
    }
    if (status != 200) {
        // An error page must not become the file: the task ends before any body.
        char text[512];
        std::snprintf(text, sizeof text,
                      "When request url(%s) header info, return unexcept http response code(%ld)",
                      task.requestURL.c_str(), status);
        backend.setError(-3, 0, text);
        return false;
    }
    curl_off_t length = -1;
    code = curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (code != CURLE_OK) {
        backend.setError(-3, int(code), curl_easy_strerror(code));
        return false;
    }

    FileUtils* files = FileUtils::getInstance();
    const ResumeHeader scanned = ResumeHeader::scan(backend._header);
    int64_t partial = 0;
    bool acceptRanges = false;
    if (scanned.acceptRanges && task.resumable) {
        // The stored tag must match the server's; an empty tag proves nothing, so it counts as
        // another file. A new tag is stored for the next attempt, and the partial file is emptied.
        const bool sameFile = !scanned.tag.empty() && files->isFileExist(backend._etagPath) &&
                              files->getStringFromFile(backend._etagPath) == scanned.tag;
        if (!sameFile) {
            if (!scanned.tag.empty())
                files->writeStringToFile(scanned.tag, backend._etagPath);
            std::lock_guard<std::mutex> lock(backend._mutex);
            backend.restartTempFile();
        }
        // After a restart this is 0. With a matching tag and 4000 of 10000 bytes on disk it is
        // 4000, which becomes the total received and the start of the content request; a negative
        // size counts as 0.
        partial = std::max<long>(0, files->getFileSize(backend._tempPath));
        acceptRanges = true;
    } else if (!backend._tempPath.empty()) {
        // A content request that does not resume never appends to an old partial file.
        std::lock_guard<std::mutex> lock(backend._mutex);
        backend.restartTempFile();
    }
    std::lock_guard<std::mutex> lock(backend._mutex);
    backend._acceptRanges = acceptRanges;
    // An unknown length becomes -1, which no received count equals, so transferDone then asks for
    // the content.
    backend._totalBytesExpected = length < 0 ? -1 : int64_t(length);
    if (acceptRanges && partial > 0)
        backend._totalBytesReceived = partial;
    backend._headerAchieved = true;
    return true;
}

// Comes up to twice for a task: first for the header request, after which the same handle is set
// up again for the content, then for the content itself. _headerAchieved tells the two apart.
void DownloaderCURL::Impl::transferDone(CURLM* multi, CURL* handle, CURLcode result, HandleMap& handles) {
    auto found =
        std::find_if(handles.begin(), handles.end(),
                     [handle](const std::pair<CURL*, TaskPair>& entry) { return entry.first == handle; });
    if (found == handles.end())
        return;
    const TaskPair pair = found->second;
    DownloadTaskCURL& backend = *pair.second;
    curl_multi_remove_handle(multi, handle);

    if (result != CURLE_OK) {
        std::lock_guard<std::mutex> lock(backend._mutex);
        backend.setError(-3, int(result), curl_easy_strerror(result));
    } else if (!backend._headerAchieved && checkHeader(handle, *pair.first, backend)) {
        bool wanted = false;
        {
            std::lock_guard<std::mutex> lock(backend._mutex);
            // With 10000 of 10000 bytes already on disk no second request is needed, with 4000 of
            // 10000 it is; with 0 received the request is made even for an empty file.
            wanted = backend._totalBytesReceived == 0 ||
                     backend._totalBytesReceived != backend._totalBytesExpected;
        }
        if (wanted) {
            // Drops the header request's options, above all the one that suppresses the body.
            curl_easy_reset(handle);
            setUpHandle(handle, backend, *pair.first, false);
            const CURLMcode added = curl_multi_add_handle(multi, handle);
            if (added == CURLM_OK)
                return;
            backend.setError(-3, int(added), curl_multi_strerror(added));
        }
    }

    curl_easy_cleanup(handle);
    handles.erase(found);
    removeProcessing(pair);
    endTask(pair);
}

void DownloaderCURL::Impl::removeProcessing(const TaskPair& pair) {
    std::lock_guard<std::mutex> lock(_processingMutex);
    _processingSet.erase(std::remove(_processingSet.begin(), _processingSet.end(), pair),
                         _processingSet.end());
}

void DownloaderCURL::Impl::endTask(const TaskPair& pair) {
    const DownloadTask& task = *pair.first;
    DownloadTaskCURL& backend = *pair.second;
    if (!backend._storagePath.empty() && backend._errorCode == 0 && !task.expectedMD5.empty()) {
        {
            // Closing writes out the buffered bytes; the digest would miss them otherwise.
            std::lock_guard<std::mutex> lock(backend._mutex);
            backend.closeFile();
        }
        // Hashed here so that the main thread does not wait on a large file. The comparison is
        // exact, letter case included.
        const std::string digest = utils::getFileMD5Hash(backend._tempPath);
        if (digest != task.expectedMD5) {
            char text[64];
            std::snprintf(text, sizeof text, "md5 need:%s, get:%s", task.expectedMD5.substr(0, 6).c_str(),
                          digest.empty() ? "0" : digest.substr(0, 6).c_str());
            backend.setError(-4, 0, text);
            // A retry starts clean instead of resuming the same wrong bytes for ever.
            FileUtils* files = FileUtils::getInstance();
            files->removeFile(backend._tempPath);
            files->removeFile(backend._etagPath);
        }
    }
    // Comes last, since the main thread may finish with the task as soon as it is in the queue.
    pushFinished(pair);
}

} // namespace network
} // namespace gx
