#pragma once

#include <memory>

#include "sdk/core/PyxBaseResponse.h"

namespace sdk {

// The model of a platform-coin payment.
class PtbPay : public PyxBaseResponse {
public:
    static std::shared_ptr<PtbPay> responseWithDic(const JsonValue& dic);

    JsonValue orderID;
};

} // namespace sdk
