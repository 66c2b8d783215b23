#pragma once

#include <memory>

#include "sdk/kits/JsonValue.h"

namespace sdk {

// The base of the account server's reply models. Every field holds the JSON value found
// under its key (absent when missing); textForm() and boolValue() give the readings the
// callers need.
class PyxBaseResponse {
public:
    virtual ~PyxBaseResponse() = default;
    // A new empty model, whatever the reply.
    static std::shared_ptr<PyxBaseResponse> responseWithDic(const JsonValue& dic);

    JsonValue code;
    JsonValue mesage;
};

} // namespace sdk
