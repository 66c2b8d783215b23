#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "sdk/kits/JsonValue.h"
#include "sdk/kits/NetError.h"

namespace sdk {

// The form client: sends the request dictionary as form fields and reads a JSON reply.
// HTTP statuses outside 200-299, other content types and replies that are not JSON
// reach the failure callback. Exactly one callback runs, once, on the main queue.
class DovSdpNetTool {
public:
    using Success = std::function<void(const JsonValue& reply)>;
    using Failure = std::function<void(const NetError& error)>;

    static DovSdpNetTool& sharedTool();

    // POST to the base URL followed by `path`.
    void PostWithURLString(const std::string& path, const JsonValue& parameters, Success success,
                           Failure failure);
    // Method 0 POST, 1 GET with the fields in the query; any other fails the request.
    void requestWithURLString(const std::string& url, const JsonValue& parameters, int64_t method,
                              Success success, Failure failure);

    // The form encoding: fields sorted by key, percent-encoded UTF-8.
    static std::string formEncode(const JsonValue& parameters);
    // How a JSON reply is read: the checks of status, content type and JSON.
    static bool readReply(long status, const std::string& contentType, const std::string& body,
                          JsonValue& out, NetError& error);
};

} // namespace sdk
