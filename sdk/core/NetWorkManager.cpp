/*
 * Sends a request dictionary to the account server and routes the outcome to one of two callbacks.
 * PostCouponURL puts the base URL in front and hands on to POST, which checks the address, encodes
 * the body and only then starts the transfer on the shared HttpSession. A request refused at
 * either check ends through failLater and opens no transfer.
 */
#include "sdk/core/NetWorkManager.h"

#include "sdk/core/AccountServer.h"
#include "sdk/core/DecodeGzipBase64.h"
#include "sdk/kits/HttpSession.h"

#include "host/app/MainQueue.h"
#include "host/device/SystemLog.h"

#include <memory>

namespace sdk {

namespace {

void logLine(const std::string& text) {
    host::SystemLog::write(("account server: " + text).c_str());
}

// Queues the failure instead of calling it directly, so a refused request also reports on the main
// queue, whatever thread called POST. An empty callback is allowed.
void failLater(NetWorkManager::Failure failure, NetError error) {
    host::MainQueue::main().async([failure = std::move(failure), error] {
        if (failure)
            failure(error);
    });
}

} // namespace

NetWorkManager& NetWorkManager::sharedInstance() {
    static NetWorkManager manager;
    return manager;
}

void NetWorkManager::PostCouponURL(const std::string& path, const JsonValue& parameters, Success success,
                                   Failure failure) {
    POST(AccountServer::baseURL() + path, parameters, std::move(success), std::move(failure));
}

void NetWorkManager::POST(const std::string& url, const JsonValue& parameters, Success success,
                          Failure failure) {
    // Kept as a string of its own because the reply handler still logs it after the caller's url
    // may have gone.
    const std::string where = AccountServer::pathForLog(url);
    std::string reason;
    // The reason filled in here serves both the log line and the NetError given to the caller.
    if (!AccountServer::mayContact(url, &reason)) {
        logLine(where + " not sent: " + reason);
        failLater(std::move(failure), NetError{"NSURLErrorDomain", -1022, reason});
        return;
    }
    const std::optional<std::string> body = DecodeGzipBase64::codingJSON(parameters);
    if (!body) {
        // A request without its body would be a different request; it is not sent.
        logLine(where + " not sent: the body could not be encoded");
        failLater(std::move(failure), NetError{"NSCocoaErrorDomain", 3840, "the body could not be encoded"});
        return;
    }
    host::HttpTransfer::Request request;
    request.method = "POST";
    request.url = url;
    request.headers = {"Content-Type: text/html", "Accept-Language: zh-Hans-CN;q=1",
                       "User-Agent: Vostel/1.0 (Linux)"};
    request.body = *body;
    request.connectTimeout = kTimeoutSeconds;
    request.readTimeout = kTimeoutSeconds;
    request.caFile = AccountServer::caFile();
    // 16u << 20 is 16,777,216 bytes, the same figure as GzipUtility::kMaxInflated.
    request.maxBody = 16u << 20;
    HttpSession::shared().start(
        std::move(request),
        [where, success = std::move(success), failure = std::move(failure)](const HttpSession::Reply& reply) {
            // A status such as 500 still counts as answered and goes on to success, so callers
            // must judge the decoded reply themselves.
            if (!reply.answered) {
                logLine(where + " failed: " + reply.error);
                if (failure)
                    failure(NetError{"NSURLErrorDomain", -1004, reply.error});
                return;
            }
            logLine(where + " answered " + std::to_string(reply.status));
            if (success)
                success(DecodeGzipBase64::decodingJSON(reply.body));
        },
        &AccountServer::mayRedirect);
}

} // namespace sdk
