#pragma once

#include <memory>

#include "sdk/core/PyxBaseResponse.h"

namespace sdk {

// The model of the reply of a registration; sign and sinceTime are never filled.
class RegisterResult : public PyxBaseResponse {
public:
    static std::shared_ptr<RegisterResult> responseWithDic(const JsonValue& dic);

    JsonValue userName;
    JsonValue userPwd;
    JsonValue sign;
    JsonValue sinceTime;
};

} // namespace sdk
