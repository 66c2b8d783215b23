/*
 * Turns a JSON value into form fields, sends them by POST or GET, and sorts the outcome into a
 * success or a failure. The method and the address are checked first, and a refusal there is
 * queued rather than reported inside the call. Otherwise the session's reply goes through the
 * status, type and JSON checks, and the first one that fails decides the error. The tool itself
 * holds no data, so requests running side by side do not affect each other.
 */
#include "sdk/core/DovSdpNetTool.h"

#include "sdk/core/AccountServer.h"
#include "sdk/kits/HttpSession.h"

#include "host/app/MainQueue.h"
#include "host/device/SystemLog.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace sdk {

namespace {

const int kDefaultTimeoutSeconds = 60;

void logFormLine(const std::string& text) {
    host::SystemLog::write(text.c_str());
}

// Unreserved characters plus the query's "/" and "?", as form fields are escaped.
std::string escapeField(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~' || c == '/' || c == '?') {
            out += char(c);
        } else {
            // Each remaining byte becomes "%" and two hex digits, so a space is "%20" and not "+".
            // The unsigned type keeps bytes above 0x7F from giving a negative index.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Flattens nested values into bracketed keys by calling itself with the key built so far. An
// object {"a":{"x":null}} gives the key "a[x]" with an empty value, and list items share the key
// "a[]" in their list order.
void addPairs(const std::string& key, const JsonValue& value,
              std::vector<std::pair<std::string, std::string>>& out) {
    if (value.isObject()) {
        std::vector<std::pair<std::string, JsonValue>> entries(value.object().begin(), value.object().end());
        // Sorting at every level makes the output independent of the order in which the object
        // stores its keys.
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& entry : entries)
            addPairs(key.empty() ? entry.first : key + "[" + entry.first + "]", entry.second, out);
    } else if (value.isArray()) {
        for (const JsonValue& item : value.array())
            addPairs(key + "[]", item, out);
    } else if (value.kind() == JsonValue::Kind::Null) {
        out.emplace_back(key, std::string());
    } else if (value.isPresent()) {
        out.emplace_back(key, value.textForm());
    }
}

// The comparison is exact, so the type must arrive in lower case and without parameters such as a
// charset.
bool acceptableType(const std::string& type) {
    return type == "application/json" || type == "text/json" || type == "text/javascript" ||
           type == "text/html";
}

// Queues the failure so that it runs after the requesting call has returned, the same way for
// callers as a failure from the network. The closure owns copies, since the caller's objects may
// be gone by then.
void failLater(const DovSdpNetTool::Failure& failure, NetError error) {
    host::MainQueue::main().async([failure, error] {
        if (failure)
            failure(error);
    });
}

} // namespace

DovSdpNetTool& DovSdpNetTool::sharedTool() {
    static DovSdpNetTool tool;
    return tool;
}

// Escaping happens after the keys are built, so the brackets are escaped too: "a[x]" with an empty
// value becomes "a%5Bx%5D=". Parameters without any fields give an empty string.
std::string DovSdpNetTool::formEncode(const JsonValue& parameters) {
    std::vector<std::pair<std::string, std::string>> pairs;
    addPairs(std::string(), parameters, pairs);
    std::string out;
    for (const auto& pair : pairs) {
        if (!out.empty())
            out += '&';
        out += escapeField(pair.first) + "=" + escapeField(pair.second);
    }
    return out;
}

// The order decides which error is seen: a 404 with an HTML page reports -1011 for its status,
// without its body being parsed. error is set on each false return and left alone on success.
bool DovSdpNetTool::readReply(long status, const std::string& contentType, const std::string& body,
                              JsonValue& out, NetError& error) {
    if (status < 200 || status > 299) {
        error = NetError{"com.alamofire.error.serialization.response", -1011,
                         "Request failed: HTTP status " + std::to_string(status)};
        return false;
    }
    if (!acceptableType(contentType)) {
        error = NetError{"com.alamofire.error.serialization.response", -1016,
                         "Request failed: unacceptable content-type: " + contentType};
        return false;
    }
    std::string reason;
    if (!JsonValue::parse(body, out, &reason)) {
        error = NetError{"NSCocoaErrorDomain", 3840, "The reply is not JSON: " + reason};
        return false;
    }
    return true;
}

// The base URL and the path are joined as they stand, with no slash added between them.
void DovSdpNetTool::PostWithURLString(const std::string& path, const JsonValue& parameters, Success success,
                                      Failure failure) {
    requestWithURLString(AccountServer::baseURL() + path, parameters, 0, std::move(success),
                         std::move(failure));
}

void DovSdpNetTool::requestWithURLString(const std::string& url, const JsonValue& parameters, int64_t method,
                                         Success success, Failure failure) {
    const bool get = method == 1;
    // The prefix points to a string literal, so the reply closure can keep the bare pointer after
    // this call ends.
    const char* prefix = get ? "" : "error = ";
    if (method != 0 && method != 1) {
        // A request that is never sent must still end for its caller.
        const NetError error{"NSURLErrorDomain", -1000,
                             "unsupported request method " + std::to_string(method)};
        logFormLine(prefix + AccountServer::pathForLog(url) + ": " + error.description);
        failLater(failure, error);
        return;
    }
    std::string reason;
    if (!AccountServer::mayContact(url, &reason)) {
        const NetError error{"NSURLErrorDomain", -1022, reason};
        logFormLine(prefix + AccountServer::pathForLog(url) + ": " + error.description);
        failLater(failure, error);
        return;
    }
    host::HttpTransfer::Request request;
    const std::string fields = formEncode(parameters);
    if (get) {
        request.method = "GET";
        // Fields join a query that is already there: "?x=1" with "a=2" becomes "?x=1&a=2". Without
        // fields the address stays untouched.
        request.url = fields.empty() ? url : url + (url.find('?') == std::string::npos ? "?" : "&") + fields;
    } else {
        request.method = "POST";
        request.url = url;
        request.body = fields;
        request.headers.push_back("Content-Type: application/x-www-form-urlencoded");
    }
    request.headers.push_back("Accept-Language: zh-Hans-CN;q=1");
    request.connectTimeout = kDefaultTimeoutSeconds;
    request.readTimeout = kDefaultTimeoutSeconds;
    request.caFile = AccountServer::caFile();
    request.maxBody = 16u << 20;
    // Worked out now because url is a reference that may not outlive this call, while the closure
    // needs the text when the reply comes.
    const std::string where = AccountServer::pathForLog(url);
    HttpSession::shared().start(
        std::move(request),
        [where, prefix, success = std::move(success),
         failure = std::move(failure)](const HttpSession::Reply& reply) {
            NetError error;
            JsonValue value;
            // An unanswered request skips readReply and carries the transport's error to the
            // shared failure path below. Only a reply that passes all checks returns early, so
            // success and failure cannot both run.
            if (!reply.answered)
                error = NetError{"NSURLErrorDomain", -1004, reply.error};
            else if (readReply(reply.status, reply.contentType, reply.body, value, error)) {
                host::SystemLog::write(
                    ("account server: " + where + " answered " + std::to_string(reply.status)).c_str());
                if (success)
                    success(value);
                return;
            }
            logFormLine(prefix + where + ": " + error.description);
            if (failure)
                failure(error);
        },
        &AccountServer::mayRedirect);
}

} // namespace sdk
