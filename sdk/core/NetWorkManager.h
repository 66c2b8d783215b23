#pragma once

#include <functional>
#include <string>

#include "sdk/kits/JsonValue.h"
#include "sdk/kits/NetError.h"

namespace sdk {

// The codec client: POSTs the request dictionary as a codec body and hands the decoded
// reply (absent when it does not decode) to the success callback whatever the HTTP status;
// only a transfer that got no answer reaches the failure callback. Exactly one callback
// runs, once, on the main queue.
class NetWorkManager {
public:
    using Success = std::function<void(const JsonValue& reply)>;
    using Failure = std::function<void(const NetError& error)>;

    static constexpr int kTimeoutSeconds = 10;

    static NetWorkManager& sharedInstance();

    // To the base URL followed by `path`.
    void PostCouponURL(const std::string& path, const JsonValue& parameters, Success success,
                       Failure failure);
    // To a full URL.
    void POST(const std::string& url, const JsonValue& parameters, Success success, Failure failure);
};

} // namespace sdk
