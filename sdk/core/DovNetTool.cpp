/*
 * Sends a codec-encoded POST through the shared HTTP session and hands the parsed reply to
 * callbacks stored in the instance. A request that cannot be encoded or may not go to its address
 * fails through the main queue instead. The one shared instance is made on demand and can be
 * dropped while a request is under way.
 */
#include "sdk/core/DovNetTool.h"

#include "sdk/core/AccountServer.h"
#include "sdk/core/DecodeGzipBase64.h"
#include "sdk/kits/HttpSession.h"

#include "host/app/MainQueue.h"
#include "host/device/SystemLog.h"

#include <mutex>

namespace sdk {

namespace {

std::unique_ptr<DovNetTool>& toolSlot() {
    static std::unique_ptr<DovNetTool> slot;
    return slot;
}

std::mutex& toolMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

// The lock covers the slot, not the use of the instance: a reference obtained here must not be
// kept across distroyInstance.
DovNetTool& DovNetTool::sharedInstance() {
    std::lock_guard<std::mutex> lock(toolMutex());
    if (!toolSlot())
        toolSlot() = std::make_unique<DovNetTool>();
    return *toolSlot();
}

void DovNetTool::distroyInstance() {
    std::lock_guard<std::mutex> lock(toolMutex());
    toolSlot().reset();
}

void DovNetTool::POST(const std::string& url, const JsonValue& parameters, Success success, Failure failure) {
    successBlock = std::move(success);
    failureBlock = std::move(failure);
    std::string reason;
    const std::optional<std::string> body = DecodeGzipBase64::codingJSON(parameters);
    if (!body)
        reason = "the body could not be encoded";
    else
        AccountServer::mayContact(url, &reason);
    // The closures below hold a raw this, so they test this marker before touching a member. It
    // expires with the instance, as nothing else owns it.
    std::weak_ptr<bool> alive = _alive;
    // The reason doubles as the go-ahead: the request is sent only while it is empty, and body is
    // known to be set past this block.
    if (!reason.empty()) {
        host::MainQueue::main().async([this, alive, reason] {
            if (alive.expired() || !failureBlock)
                return;
            host::SystemLog::write("***********************请求失败**************");
            host::SystemLog::write(("失败信息: " + reason).c_str());
            failureBlock(NetError{"NSURLErrorDomain", -1022, reason});
        });
        return;
    }
    host::HttpTransfer::Request request;
    request.method = "POST";
    request.url = url;
    request.headers = {"Content-Type: text/html", "Cache-Control: no-cache"};
    request.body = *body;
    request.connectTimeout = 10;
    request.readTimeout = 10;
    request.caFile = AccountServer::caFile();
    request.maxBody = 16u << 20;
    HttpSession::shared().start(
        std::move(request),
        [this, alive](const HttpSession::Reply& reply) {
            if (alive.expired())
                return;
            if (!reply.answered) {
                host::SystemLog::write("***********************请求失败**************");
                host::SystemLog::write(("失败信息: " + reply.error).c_str());
                if (failureBlock)
                    failureBlock(NetError{"NSURLErrorDomain", -1004, reply.error});
                return;
            }
            host::SystemLog::write("*********************请求开始*********************");
            // The pieces of the reply are gathered before decoding.
            if (!reply.body.empty() && successBlock)
                successBlock(DecodeGzipBase64::dov_decodingJSON(reply.body));
        },
        &AccountServer::mayRedirect);
}

} // namespace sdk
