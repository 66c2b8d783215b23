#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace host {

// One HTTP transfer over libcurl, run to its end on the calling thread: web protocols
// only, redirects followed, peers verified against the system's trust store and the extra
// CA file, and a limit on silence so a stalled server cannot hold the thread for ever.
// The one transfer every HTTP client of the program runs.
class HttpTransfer {
public:
    struct Request {
        // "GET", "POST", "PUT", "DELETE", or empty to leave the method to the transfer.
        std::string method;
        std::string url;
        // Header lines, each split at its first colon; lines with a line break are dropped.
        std::vector<std::string> headers;
        // Sent only with "POST" and "PUT".
        std::string body;
        int connectTimeout = 30;
        // Longest time without any byte moving; 0 waits for ever.
        int readTimeout = 60;
        // Longest time the whole transfer may take, however its bytes trickle; 0: no limit.
        int totalTimeout = 0;
        // PEM file of CAs trusted besides the system's; empty for none.
        std::string caFile;
        // Whether the transfer keeps cookies; the ones it starts with, as cookie-file lines.
        bool useCookies = false;
        std::vector<std::string> cookieLines;
        // A body longer than this fails the transfer; 0 for no limit.
        size_t maxBody = 0;
        // Off: a redirect ends the transfer and its target is in the result.
        bool followRedirects = true;
        // Set by another thread, ends the transfer unanswered within about a second.
        const std::atomic<bool>* cancelled = nullptr;
    };

    struct Result {
        // False when no HTTP answer came (connection, TLS, time-out or size failure).
        bool answered = false;
        // The body went past the request's maxBody (and the transfer stopped there).
        bool tooLarge = false;
        long status = 0;
        // Every header line received, status lines included, in order.
        std::vector<std::string> headerLines;
        // The body of the last answer.
        std::string body;
        std::string error;
        // The cookies after the transfer, as cookie-file lines, when it kept cookies.
        std::vector<std::string> cookieLines;
        // The absolute address a redirect points at, when redirects are not followed.
        std::string redirectURL;
    };

    static Result run(const Request& request);
};

} // namespace host
