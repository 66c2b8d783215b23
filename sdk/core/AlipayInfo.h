#pragma once

#include <memory>

#include "sdk/core/PyxBaseResponse.h"

namespace sdk {

// The model of an Alipay app order: only the signed order text.
class AlipayInfo : public PyxBaseResponse {
public:
    static std::shared_ptr<AlipayInfo> responseWithDic(const JsonValue& dic);

    JsonValue signStr;
};

} // namespace sdk
