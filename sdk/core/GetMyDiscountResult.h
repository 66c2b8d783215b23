#pragma once

#include <memory>

#include "sdk/core/PyxBaseResponse.h"

namespace sdk {

// The model of the voucher balance.
class GetMyDiscountResult : public PyxBaseResponse {
public:
    static std::shared_ptr<GetMyDiscountResult> responseWithDic(const JsonValue& dic);

    JsonValue discountNum;
};

} // namespace sdk
