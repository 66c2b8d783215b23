#pragma once

#include <memory>

#include "sdk/core/PyxBaseResponse.h"

namespace sdk {

// The model of the platform-coin balance.
class GetMyPtbResult : public PyxBaseResponse {
public:
    static std::shared_ptr<GetMyPtbResult> responseWithDic(const JsonValue& dic);

    JsonValue ptb;
};

} // namespace sdk
