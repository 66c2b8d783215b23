/*
 * Builds the order model by copying the reply's "c" entry into signStr.
 */
#include "sdk/core/AlipayInfo.h"

namespace sdk {

std::shared_ptr<AlipayInfo> AlipayInfo::responseWithDic(const JsonValue& dic) {
    auto model = std::make_shared<AlipayInfo>();
    model->signStr = dic["c"];
    return model;
}

} // namespace sdk
