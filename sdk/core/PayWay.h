#pragma once

#include <memory>
#include <vector>

#include "sdk/core/PyxBaseResponse.h"

namespace sdk {

// The list of pay methods: one PayWay per element of "data", each with its "z" and "b".
class PayWay : public PyxBaseResponse {
public:
    static std::shared_ptr<PayWay> responseWithDic(const JsonValue& dic);

    std::vector<std::shared_ptr<PayWay>> data;
};

} // namespace sdk
