/*
 * Runs one HTTP transfer with libcurl on a thread of its own and reports it through functions
 * pushed to a scheduler queue. resume() starts run(), which sets up the handle and blocks in
 * curl_easy_perform; libcurl then calls onHeader, onBody and onProgress on that thread. The first
 * body bytes, or the end of an empty answer, lead to answerStarts, which settles whether resumed
 * bytes stay. The mutex covers the answer's fields that the main thread reads, while two atomic
 * flags carry cancelling and silencing to the worker.
 */
#include "network/DownloadSessionTask.h"

#include "base/Log.h"
#include "io/WritableFolders.h"
#include "network/ResumeHeader.h"
#include "scheduler/ScheduledWork.h"

#include "host/net/CurlSetup.h"
#include "host/storage/Paths.h"

#include <curl/curl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace gx {
namespace network {

namespace {

struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The value of a header line "Name: value".
std::string valueOf(const std::string& line) {
    // Splits at the first ": ", so "Name: a: b" gives "a: b". A line without one gives an empty
    // value, which later means no resume data.
    const size_t colon = line.find(": ");
    return colon == std::string::npos ? "" : line.substr(colon + 2);
}

// In the program's own temporary folder, which the file gate admits.
std::string makeTempFile() {
    const std::string folder = host::Paths::temporaryDirectory();
    if (folder.empty())
        return "";
    std::string pattern = folder + "/download-XXXXXX";
    // mkstemp overwrites the X's in place, so it needs a writable, null-terminated buffer. It also
    // creates the file; only the name is kept, and run() opens it again.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return "";
    ::close(fd);
    return name.data();
}

} // namespace

DownloadSessionTask::DownloadSessionTask(Kind kind, const Request& request, const ResumeData* resume)
    : _kind(kind), _request(request) {
    // The file is made here, before any transfer, so its name is known early. If that fails the
    // name stays empty, and run() ends with CURLE_FAILED_INIT. Resume data is ignored for a data
    // task.
    if (kind == Kind::DOWNLOAD) {
        _file = makeTempFile();
        if (resume) {
            _resumed = true;
            _resume = *resume;
        }
    }
}

DownloadSessionTask::~DownloadSessionTask() {
    // Silenced before cancelling, so the aborted transfer does not post its end. The join must
    // come before the file is removed and the members go, because run() uses both.
    _silenced = true;
    cancel();
    if (_thread.joinable())
        _thread.join();
    if (!_file.empty())
        WritableFolders::remove(_file);
}

void DownloadSessionTask::resume(const ScheduledWork::Queue& queue, const Events& events) {
    // A finished thread stays joinable until it is joined, so a second call does nothing even
    // after the transfer has ended.
    if (_thread.joinable())
        return;
    // Stored before the thread starts, which lets run() read them without a lock.
    _queue = queue;
    _events = events;
    _thread = std::thread([this] { run(); });
}

void DownloadSessionTask::cancel() {
    // Only sets a flag and returns at once; onProgress and onBody see it later. A transfer that
    // still completes with CURLE_OK is reported as a success.
    _cancelled = true;
}

bool DownloadSessionTask::cancelByProducingResumeData(ResumeData* out) {
    _silenced = true;
    cancel();
    // After the join the file is closed and the answer's fields no longer change, so the bytes and
    // the validator belong together.
    if (_thread.joinable())
        _thread.join();
    std::lock_guard<std::mutex> lock(_mutex);
    // Going on later needs a server that accepts ranges, a validator to prove the file is
    // unchanged, and a body that is the file itself (200 or 206), not an error page.
    if (_kind != Kind::DOWNLOAD || !_acceptRanges || _validator.empty() || (_status != 200 && _status != 206))
        return false;
    std::ifstream file(_file, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    out->url = _request.url;
    out->validator = _validator;
    out->totalBytesExpected = _expected;
    out->bytes = bytes.str();
    return file.good() || file.eof();
}

long DownloadSessionTask::statusCode() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _status;
}

int64_t DownloadSessionTask::countOfBytesExpectedToReceive() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _expected;
}

void DownloadSessionTask::post(std::function<void()> function) {
    if (!_silenced && _queue)
        _queue.push(std::move(function));
}

size_t DownloadSessionTask::onHeader(char* data, size_t size, size_t count, void* self) {
    auto* task = static_cast<DownloadSessionTask*>(self);
    const size_t length = size * count;
    // Each answer (redirects, interim answers) starts its own header.
    if (length >= 5 && std::string(data, 5) == "HTTP/")
        task->_header.clear();
    task->_header.append(data, length);
    // Any other count would make libcurl fail the transfer.
    return length;
}

int DownloadSessionTask::onProgress(void* self, int64_t, int64_t, int64_t, int64_t) {
    // A non-zero result makes libcurl abort. This is how a cancel gets through while no data
    // arrives.
    return static_cast<DownloadSessionTask*>(self)->_cancelled ? 1 : 0;
}

// Runs once per task, on the worker thread. False means the file could not be reopened; the
// callers turn that into a write error.
bool DownloadSessionTask::answerStarts() {
    _answered = true;
    long status = 0;
    curl_off_t length = -1;
    curl_easy_getinfo(_handle, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(_handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    const ResumeHeader scanned = ResumeHeader::scan(_header);
    int64_t expected = length;
    if (_resumed && status == 206) {
        // A 206 counts only the remaining bytes: 1000 kept and a length of 500 make 1500. With no
        // length (-1), the total saved with the resume data stands in.
        expected = length < 0 ? _resume.totalBytesExpected : int64_t(_resume.bytes.size()) + length;
        // The handler is copied into the posted function, which therefore does not touch this task
        // when it runs later.
        const auto onResume = _events.onResume;
        const int64_t offset = int64_t(_resume.bytes.size());
        post([onResume, offset, expected] { onResume(offset, expected); });
    } else if (_fp && _written > 0) {
        // The server sends the whole file again: the resumed bytes go.
        std::fclose(_fp);
        _fp = WritableFolders::openStream(_file, "wb", "restart the download in");
        _written = 0;
        if (!_fp)
            return false;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    _status = status;
    _expected = expected;
    _acceptRanges = scanned.acceptRanges;
    _validator = valueOf(scanned.tag);
    return true;
}

size_t DownloadSessionTask::onBody(char* data, size_t size, size_t count, void* self) {
    auto* task = static_cast<DownloadSessionTask*>(self);
    const size_t length = size * count;
    // Returning less than the given length makes libcurl stop with a write error; run() renames
    // that to an abort after a cancel.
    if (task->_cancelled || (!task->_answered && !task->answerStarts()))
        return 0;
    if (task->_kind == Kind::DATA) {
        const auto onData = task->_events.onData;
        // libcurl's buffer is valid during this call only, so the bytes are copied for the main
        // thread.
        std::vector<unsigned char> chunk(data, data + length);
        task->post([onData, chunk]() mutable { onData(chunk); });
        return length;
    }
    const size_t written = std::fwrite(data, 1, length, task->_fp);
    // Resumed bytes are already in _written, so the total passed to onWrite includes them.
    task->_written += int64_t(written);
    const auto onWrite = task->_events.onWrite;
    const int64_t total = task->_written;
    // Takes the mutex, which is not recursive; do not call this with it held.
    const int64_t expected = task->countOfBytesExpectedToReceive();
    task->post([onWrite, written, total, expected] { onWrite(int64_t(written), total, expected); });
    return written;
}

void DownloadSessionTask::run() {
    host::CurlSetup::initOnce();
    CURL* handle = curl_easy_init();
    _handle = handle;
    // Stays the result when the handle or the file could not be had, so onEnd still reports an
    // error.
    CURLcode result = CURLE_FAILED_INIT;
    if (_kind == Kind::DOWNLOAD) {
        _fp = _file.empty() ? nullptr : WritableFolders::openStream(_file, "wb", "download into");
        if (_fp && _resumed) {
            _written = int64_t(std::fwrite(_resume.bytes.data(), 1, _resume.bytes.size(), _fp));
            std::fflush(_fp);
        }
    }
    // libcurl does not copy the header list, so it must outlive the transfer; declared here, it is
    // freed after the handle's cleanup.
    std::unique_ptr<curl_slist, ListDeleter> headers;
    if (handle && (_kind == Kind::DATA || _fp)) {
        curl_easy_setopt(handle, CURLOPT_URL, _request.url.c_str());
        host::CurlSetup::webProtocolsOnly(handle);
        host::CurlSetup::verifiedTls(handle, _request.caFile);
        // Keeps libcurl from using signals for time-outs, which is unsuitable off the main thread.
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &DownloadSessionTask::onHeader);
        curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &DownloadSessionTask::onBody);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
        // Without this, libcurl would not call onProgress.
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &DownloadSessionTask::onProgress);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
        if (_request.timeoutInSeconds > 0) {
            curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, long(_request.timeoutInSeconds));
            // The time-out is a limit on silence, as the platform service has it.
            curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
            // With 45, a transfer ends after 45 seconds below 1 byte a second; a slow one that
            // keeps moving goes on.
            curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, long(_request.timeoutInSeconds));
        }
        if (_resumed && _written > 0) {
            // With 1000 bytes on disk this asks for "bytes=1000-". If-Range makes the server send
            // the whole file with 200 when the validator no longer matches, and answerStarts then
            // empties the file.
            const std::string range = "Range: bytes=" + std::to_string(_written) + "-";
            const std::string ifRange = "If-Range: " + _resume.validator;
            headers.reset(curl_slist_append(nullptr, range.c_str()));
            curl_slist_append(headers.get(), ifRange.c_str());
            curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
        }
        result = curl_easy_perform(handle);
        // However libcurl noticed it, a cancel ends the task as one.
        if (_cancelled && result != CURLE_OK)
            result = CURLE_ABORTED_BY_CALLBACK;
        // An empty body never reaches onBody, so the status is recorded here, while the handle and
        // the file are still open.
        if (result == CURLE_OK && !_answered && !answerStarts())
            result = CURLE_WRITE_ERROR;
    }
    if (_fp) {
        // Closing flushes buffered bytes, so a full disk may show only now. It comes before onEnd
        // is posted, so the handler finds a complete file.
        if (std::fclose(_fp) != 0 && result == CURLE_OK)
            result = CURLE_WRITE_ERROR;
        _fp = nullptr;
    }
    const auto onEnd = _events.onEnd;
    const int error = result == CURLE_OK ? 0 : int(result);
    const std::string text = result == CURLE_OK ? "" : curl_easy_strerror(result);
    post([onEnd, error, text] { onEnd(error, text); });
    if (handle)
        curl_easy_cleanup(handle);
    _handle = nullptr;
}

} // namespace network
} // namespace gx
