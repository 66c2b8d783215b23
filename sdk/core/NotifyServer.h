#pragma once

#include <memory>

#include "sdk/core/PyxBaseResponse.h"

namespace sdk {

// The model of a web-pay order; its message is in messge, mesage stays absent.
class NotifyServer : public PyxBaseResponse {
public:
    static std::shared_ptr<NotifyServer> responseWithDic(const JsonValue& dic);

    JsonValue messge;
    JsonValue url;
};

} // namespace sdk
