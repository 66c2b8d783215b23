#pragma once

#include <memory>

#include "sdk/core/PyxBaseResponse.h"

namespace sdk {

// The model of a quick-pay order.
class QuickPay : public PyxBaseResponse {
public:
    static std::shared_ptr<QuickPay> responseWithDic(const JsonValue& dic);

    JsonValue url;
    JsonValue orderID;
};

} // namespace sdk
