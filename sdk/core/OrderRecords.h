#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "sdk/core/PyxBaseResponse.h"

namespace sdk {

// The payment records: only when "data" is an array, one OrderRecords per element.
class OrderRecords : public PyxBaseResponse {
public:
    static std::shared_ptr<OrderRecords> responseWithDic(const JsonValue& dic);

    std::optional<std::vector<std::shared_ptr<OrderRecords>>> dataArray;
    JsonValue orderID;
    JsonValue amount;
    JsonValue Paytype;
    JsonValue creatTime;
    JsonValue creatSinceTime;
};

} // namespace sdk
