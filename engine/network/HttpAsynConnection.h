#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "network/CookieFile.h"
#include "network/HttpResponseHeaders.h"

namespace gx {
namespace network {

// One HTTP transfer, run to its end on the calling thread by the host's transfer. Redirects
// are followed; servers are verified against the system's trust store and the extra CA file.
class HttpAsynConnection {
public:
    struct Options {
        // "GET", "POST", "PUT", "DELETE", or empty to leave the method to the transfer.
        std::string method;
        std::string url;
        // Header lines, each split at its first colon.
        std::vector<std::string> headers;
        // Sent only with "POST" and "PUT".
        std::vector<char> body;
        int connectTimeout = 30;
        // Longest time without any byte received; 0 waits for ever.
        int readTimeout = 60;
        // PEM file of CAs trusted besides the system's; empty for none.
        std::string sslCaFilename;
        // Whether the transfer keeps cookies; the ones it starts with.
        bool useCookies = false;
        std::vector<CookieRecord> cookies;
        // Set by another thread, ends the transfer unanswered within about a second.
        const std::atomic<bool>* cancelled = nullptr;
    };

    // False when no HTTP answer came (connection, TLS or time-out failure): see getError.
    bool startRequest(const Options& options);

    long getResponseCode() const { return _responseCode; }
    // The standard text for the code ("OK" for 200).
    const std::string& getStatusString() const { return _statusString; }
    const HttpResponseHeaders& getResponseHeader() const { return _responseHeader; }
    const std::vector<char>& getResponseData() const { return _responseData; }
    const std::string& getError() const { return _error; }
    // The cookies after the transfer, when it kept cookies.
    const std::vector<CookieRecord>& getCookies() const { return _cookies; }

private:
    long _responseCode = 0;
    std::string _statusString;
    HttpResponseHeaders _responseHeader;
    std::vector<char> _responseData;
    std::string _error;
    std::vector<CookieRecord> _cookies;
};

} // namespace network
} // namespace gx
