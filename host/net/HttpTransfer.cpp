/*
 * Runs one blocking HTTP request on a libcurl easy handle and gathers status, headers, body and
 * cookies into a Result. run sets the options, then curl_easy_perform calls onHeader, onData and
 * onProgress on the same thread, all three sharing one Progress on run's stack. A callback ends
 * the transfer early by its return value and leaves a flag in Progress; run reads the flags
 * afterwards to choose the error text.
 */
#include "host/net/HttpTransfer.h"

#include "host/net/CurlSetup.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>

namespace host {

namespace {

// One redirect more than this makes libcurl fail the transfer, so the result is then unanswered.
const long kMaxRedirects = 10;

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
typedef std::unique_ptr<CURL, EasyDeleter> EasyHandle;
typedef std::unique_ptr<curl_slist, ListDeleter> HeaderList;

// A header line as the request carries it: the name before the first colon, the value
// after it as written. Lines with a line break could smuggle a second header or request.
bool headerLine(const std::string& line, std::string* out) {
    // The explicit length 2 limits the search to the two line-break characters.
    if (line.find_first_of("\r\n", 0, 2) != std::string::npos)
        return false;
    const size_t colon = line.find(':');
    const std::string name = colon == std::string::npos ? line : line.substr(0, colon);
    const std::string value = colon == std::string::npos ? line : line.substr(colon + 1);
    if (name.empty())
        return false;
    // libcurl reads "Name;" as a header with an empty value and "Name:" as removing one.
    *out = name + ":" + (value.empty() ? " " : value);
    return true;
}

// Limits, clocks and stop reasons shared by run and the callbacks. It must live until
// curl_easy_perform returns, since libcurl holds only its address.
struct Progress {
    HttpTransfer::Result* result = nullptr;
    size_t maxBody = 0;
    bool tooLarge = false;
    // Silence limit: the last time bytes moved, and how far they had got.
    std::chrono::steady_clock::time_point lastActivity;
    // Sum from the last onProgress call; it is compared for change only, so its absolute value
    // means nothing.
    curl_off_t lastMoved = 0;
    int readTimeout = 0;
    bool stalled = false;
    std::chrono::steady_clock::time_point started;
    int totalTimeout = 0;
    bool overran = false;
    const std::atomic<bool>* cancelled = nullptr;
};

// libcurl calls this once for each header line, line end included. The data has no closing zero
// byte, so the length must be passed on with it.
size_t onHeader(char* data, size_t size, size_t count, void* state) {
    auto* progress = static_cast<Progress*>(state);
    const size_t length = size * count;
    progress->result->headerLines.emplace_back(data, length);
    // Every answer starts its body afresh (redirects, interim answers).
    if (length >= 5 && std::string(data, 5) == "HTTP/")
        progress->result->body.clear();
    return length;
}

// Returning a number other than length makes libcurl abort with a write error. With maxBody 100,
// 90 bytes held and 20 arriving, 110 is over the limit: nothing is appended and 0 goes back.
// Exactly 100 bytes still pass.
size_t onData(char* data, size_t size, size_t count, void* state) {
    auto* progress = static_cast<Progress*>(state);
    const size_t length = size * count;
    if (progress->maxBody > 0 && progress->result->body.size() + length > progress->maxBody) {
        progress->tooLarge = true;
        return 0;
    }
    progress->result->body.append(data, length);
    return length;
}

// A non-zero return aborts the transfer. Cancellation is looked at first, then the total limit,
// then silence, so bytes that keep trickling in reset the silence clock but cannot put off the
// total limit.
int onProgress(void* state, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto* progress = static_cast<Progress*>(state);
    if (progress->cancelled != nullptr && progress->cancelled->load())
        return 1;
    const auto now = std::chrono::steady_clock::now();
    if (progress->totalTimeout > 0 &&
        now - progress->started >= std::chrono::seconds(progress->totalTimeout)) {
        progress->overran = true;
        return 1;
    }
    const curl_off_t moved = downloaded + uploaded + static_cast<curl_off_t>(progress->result->body.size());
    // Any difference counts as activity, a smaller sum too, because onHeader may have cleared the
    // body for a new answer.
    if (moved != progress->lastMoved) {
        progress->lastMoved = moved;
        progress->lastActivity = now;
        return 0;
    }
    if (progress->readTimeout > 0 &&
        now - progress->lastActivity >= std::chrono::seconds(progress->readTimeout)) {
        progress->stalled = true;
        return 1;
    }
    return 0;
}

} // namespace

// Follows a fixed path: options, method and body, headers, cookies, callbacks, perform, then
// reading the outcome. Strings of the request that libcurl only points to, such as the body, stay
// valid because the caller's request outlives this blocking call.
HttpTransfer::Result HttpTransfer::run(const Request& request) {
    CurlSetup::initOnce();
    Result result;
    EasyHandle easy(curl_easy_init());
    if (!easy) {
        result.error = "cannot create a transfer";
        return result;
    }
    CURL* handle = easy.get();
    Progress progress;
    progress.result = &result;
    progress.maxBody = request.maxBody;
    // Must start empty: an empty buffer after a failure means libcurl gave no detail, and the
    // general text of the code is used instead.
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    CurlSetup::webProtocolsOnly(handle);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Worker threads: no signals for name look-up time-outs.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // Negative values become 0, which to libcurl means its own default connect time-out, not an
    // endless wait.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT,
                     long(request.connectTimeout > 0 ? request.connectTimeout : 0));
    progress.readTimeout = request.readTimeout;
    progress.cancelled = request.cancelled;
    // Both clocks start before the connection is made, so name look-up and connecting count
    // towards the silence and total limits.
    progress.lastActivity = std::chrono::steady_clock::now();
    progress.started = progress.lastActivity;
    progress.totalTimeout = request.totalTimeout;
    if (progress.readTimeout > 0 || progress.totalTimeout > 0 || progress.cancelled != nullptr) {
        // The progress callback comes at least once a second.
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &onProgress);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &progress);
    }
    CurlSetup::verifiedTls(handle, request.caFile);

    // A method not named in these branches sets nothing, which leaves libcurl's default, GET.
    if (request.method == "POST" || request.method == "PUT") {
        // POSTFIELDS below makes libcurl send a POST; for PUT the custom name replaces just the
        // verb and the body travels the same way.
        if (request.method == "PUT")
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "PUT");
        else
            curl_easy_setopt(handle, CURLOPT_POST, 1L);
        // The explicit size lets a body with zero bytes go out whole; without it libcurl would
        // measure the text up to the first zero.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.c_str());
    } else if (request.method == "DELETE") {
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "DELETE");
    } else if (request.method == "GET") {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }

    HeaderList headers;
    for (const std::string& line : request.headers) {
        std::string header;
        if (!headerLine(line, &header))
            continue;
        curl_slist* appended = curl_slist_append(headers.get(), header.c_str());
        // On failure curl_slist_append leaves the old list intact, so this one header is lost and
        // the others stay.
        if (appended == nullptr)
            continue;
        // For a non-empty list the append returns the same head pointer. Without this release,
        // reset would free the very list it is about to hold.
        headers.release();
        headers.reset(appended);
    }
    if (headers)
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());

    if (request.useCookies) {
        // An empty name turns libcurl's cookie engine on without reading a file.
        curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");
        for (const std::string& line : request.cookieLines)
            curl_easy_setopt(handle, CURLOPT_COOKIELIST, line.c_str());
    }

    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &progress);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &onData);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &progress);

    const CURLcode code = curl_easy_perform(handle);
    if (code != CURLE_OK) {
        // A time-out outranks the size flag, both here and in the choice of the text below.
        result.tooLarge = progress.tooLarge && !progress.stalled && !progress.overran;
        if (progress.stalled)
            result.error = "no data received for " + std::to_string(progress.readTimeout) + " seconds";
        else if (progress.overran)
            result.error = "not done within " + std::to_string(progress.totalTimeout) + " seconds";
        else if (progress.cancelled != nullptr && progress.cancelled->load())
            result.error = "cancelled";
        else if (progress.tooLarge)
            result.error = "the answer is larger than " + std::to_string(request.maxBody) + " bytes";
        else
            result.error = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
        // A part of a body is not handed out as an answer; header lines already received stay in
        // the result.
        result.body.clear();
        return result;
    }
    // Any HTTP status counts as answered, 404 and 500 included; callers must look at status.
    result.answered = true;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.status);
    if (!request.followRedirects) {
        // The text belongs to the handle, so it is copied into the result before the handle is
        // cleaned up.
        char* target = nullptr;
        if (curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &target) == CURLE_OK && target)
            result.redirectURL = target;
    }

    if (request.useCookies) {
        // Unlike the redirect address, this list is ours to free once its lines are copied.
        curl_slist* list = nullptr;
        if (curl_easy_getinfo(handle, CURLINFO_COOKIELIST, &list) == CURLE_OK) {
            for (curl_slist* item = list; item != nullptr; item = item->next)
                if (item->data)
                    result.cookieLines.emplace_back(item->data);
            curl_slist_free_all(list);
        }
    }
    return result;
}

} // namespace host
