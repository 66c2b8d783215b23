#pragma once

#include <functional>
#include <memory>
#include <string>

#include "sdk/kits/JsonValue.h"
#include "sdk/kits/NetError.h"

namespace sdk {

// A codec POST whose reply is only decompressed and parsed (no unscrambling). One pair
// of callbacks per instance: a later request replaces those of one still under way.
class DovNetTool {
public:
    using Success = std::function<void(const JsonValue& reply)>;
    using Failure = std::function<void(const NetError& error)>;

    static DovNetTool& sharedInstance();
    static void distroyInstance();

    void POST(const std::string& url, const JsonValue& parameters, Success success, Failure failure);

    Success successBlock;
    Failure failureBlock;

private:
    // Replies of a dropped instance find it gone.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace sdk
