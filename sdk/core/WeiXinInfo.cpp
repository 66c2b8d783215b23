/*
 * Copies the payment fields nested under "data" in a parsed reply into a new shared model.
 */
#include "sdk/core/WeiXinInfo.h"

namespace sdk {

std::shared_ptr<WeiXinInfo> WeiXinInfo::responseWithDic(const JsonValue& dic) {
    auto model = std::make_shared<WeiXinInfo>();
    const JsonValue& data = dic["data"];
    model->appid = data["appid"];
    model->noncestr = data["noncestr"];
    model->package = data["package"];
    model->partnerid = data["partnerid"];
    model->prepayid = data["prepayid"];
    model->sign = data["sign"];
    // Stored as text, whatever type the reply used for it.
    model->timestamp = JsonValue(data["timestamp"].textForm());
    return model;
}

} // namespace sdk
