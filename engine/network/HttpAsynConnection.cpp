#include "network/HttpAsynConnection.h"

#include "network/CurlSetup.h"

#include <curl/curl.h>

#include <memory>

namespace gx {
namespace network {

namespace {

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

} // namespace

size_t HttpAsynConnection::onHeader(char* data, size_t size, size_t count, void* self) {
    auto* connection = static_cast<HttpAsynConnection*>(self);
    const size_t length = size * count;
    connection->_responseHeader.addLine(data, length);
    // Every answer starts its body afresh (redirects, interim answers).
    if (length >= 5 && std::string(data, 5) == "HTTP/")
        connection->_responseData.clear();
    return length;
}

size_t HttpAsynConnection::onData(char* data, size_t size, size_t count, void* self) {
    auto* connection = static_cast<HttpAsynConnection*>(self);
    const size_t length = size * count;
    connection->_responseData.insert(connection->_responseData.end(), data, data + length);
    return length;
}

int HttpAsynConnection::onProgress(void* self, curl_off_t, curl_off_t downloaded, curl_off_t,
                                   curl_off_t uploaded) {
    auto* connection = static_cast<HttpAsynConnection*>(self);
    const auto now = std::chrono::steady_clock::now();
    const curl_off_t moved =
        downloaded + uploaded + static_cast<curl_off_t>(connection->_responseData.size());
    if (moved != connection->_lastMoved) {
        connection->_lastMoved = moved;
        connection->_lastActivity = now;
        return 0;
    }
    if (now - connection->_lastActivity >= std::chrono::seconds(connection->_readTimeout)) {
        connection->_stalled = true;
        return 1;
    }
    return 0;
}

bool HttpAsynConnection::startRequest(const Options& options) {
    CurlSetup::initOnce();
    _responseCode = 0;
    _statusString.clear();
    _responseHeader = HttpResponseHeaders();
    _responseData.clear();
    _error.clear();
    _cookies.clear();

    EasyHandle easy(curl_easy_init());
    if (!easy) {
        _error = "cannot create a transfer";
        return false;
    }
    CURL* handle = easy.get();
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_URL, options.url.c_str());
    CurlSetup::webProtocolsOnly(handle);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Worker threads: no signals for name look-up time-outs.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT,
                     long(options.connectTimeout > 0 ? options.connectTimeout : 0));
    _readTimeout = options.readTimeout;
    _stalled = false;
    _lastMoved = 0;
    _lastActivity = std::chrono::steady_clock::now();
    if (_readTimeout > 0) {
        // The read time-out is a limit on silence, so a stalled server cannot hold the
        // thread for ever; the progress callback comes at least once a second.
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &HttpAsynConnection::onProgress);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
    }
    CurlSetup::verifiedTls(handle, options.sslCaFilename);

    if (options.method == "POST" || options.method == "PUT") {
        if (options.method == "PUT")
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "PUT");
        else
            curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(options.body.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, options.body.empty() ? "" : options.body.data());
    } else if (options.method == "DELETE") {
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "DELETE");
    } else if (options.method == "GET") {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }

    HeaderList headers;
    for (const std::string& line : options.headers) {
        std::string header;
        if (!headerLine(line, &header))
            continue;
        curl_slist* appended = curl_slist_append(headers.get(), header.c_str());
        if (appended == nullptr)
            continue;
        headers.release();
        headers.reset(appended);
    }
    if (headers)
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());

    if (options.useCookies) {
        // An empty name turns libcurl's cookie engine on without reading a file.
        curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");
        for (const CookieRecord& cookie : options.cookies)
            curl_easy_setopt(handle, CURLOPT_COOKIELIST, cookie.toLine().c_str());
    }

    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &HttpAsynConnection::onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &HttpAsynConnection::onData);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);

    const CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK) {
        if (_stalled)
            _error = "no data received for " + std::to_string(_readTimeout) + " seconds";
        else
            _error = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
        _responseData.clear();
        return false;
    }
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &_responseCode);
    _statusString = HttpResponseHeaders::statusText(_responseCode, _responseHeader.getReasonPhrase());

    if (options.useCookies) {
        curl_slist* list = nullptr;
        if (curl_easy_getinfo(handle, CURLINFO_COOKIELIST, &list) == CURLE_OK) {
            for (curl_slist* item = list; item != nullptr; item = item->next) {
                CookieRecord record;
                if (item->data && CookieRecord::fromLine(item->data, &record))
                    _cookies.push_back(record);
            }
            curl_slist_free_all(list);
        }
    }
    return true;
}

} // namespace network
} // namespace gx
