#pragma once

#include <memory>

#include "sdk/core/PyxBaseResponse.h"

namespace sdk {

// The model of a logout reply.
class LoginOut : public PyxBaseResponse {
public:
    static std::shared_ptr<LoginOut> responseWithDic(const JsonValue& dic);
};

} // namespace sdk
