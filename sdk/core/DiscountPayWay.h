#pragma once

#include <memory>

#include "sdk/core/PyxBaseResponse.h"

namespace sdk {

// The model of a voucher or star-coin payment.
class DiscountPayWay : public PyxBaseResponse {
public:
    static std::shared_ptr<DiscountPayWay> responseWithDic(const JsonValue& dic);

    JsonValue orderID;
};

} // namespace sdk
