#pragma once

#include <memory>

#include "sdk/core/PyxBaseResponse.h"

namespace sdk {

// The model of the service contacts, all from "data".
class HelpQQAndTel : public PyxBaseResponse {
public:
    static std::shared_ptr<HelpQQAndTel> responseWithDic(const JsonValue& dic);

    JsonValue QQ;
    JsonValue TEL;
    JsonValue ttbRate;
    JsonValue libaoShow;
};

} // namespace sdk
