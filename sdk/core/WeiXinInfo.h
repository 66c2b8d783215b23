#pragma once

#include <memory>

#include "sdk/core/PyxBaseResponse.h"

namespace sdk {

// The model of a WeChat order, all from "data".
class WeiXinInfo : public PyxBaseResponse {
public:
    static std::shared_ptr<WeiXinInfo> responseWithDic(const JsonValue& dic);

    JsonValue appid;
    JsonValue noncestr;
    JsonValue package;
    JsonValue partnerid;
    JsonValue prepayid;
    JsonValue sign;
    JsonValue timestamp;
};

} // namespace sdk
