#pragma once

#include <memory>

#include "sdk/core/PyxBaseResponse.h"

namespace sdk {

// The model of the reply of the password, phone-code and token logins.
class LoginResult : public PyxBaseResponse {
public:
    static std::shared_ptr<LoginResult> responseWithDic(const JsonValue& dic);

    JsonValue userName;
    JsonValue urserPwd;
    JsonValue sign;
    JsonValue sinceTime;
    JsonValue rz;
    JsonValue isCancel;
    JsonValue sid;
    JsonValue isck;
    JsonValue rzStatus;
    JsonValue lmitTime;
    bool isMustRZ = false;
};

} // namespace sdk
