#pragma once

#include <memory>

#include "sdk/core/PyxBaseResponse.h"

namespace sdk {

// The model of the reply of a real-name submission.
class rzResult : public PyxBaseResponse {
public:
    static std::shared_ptr<rzResult> responseWithDic(const JsonValue& dic);

    JsonValue rzStatus;
    JsonValue lmitTime;
    bool isMustRZ = false;
};

} // namespace sdk
