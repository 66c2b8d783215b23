/*
 * Copies one order reply into a new model; here the message is read from "c", not "d".
 */
#include "sdk/core/QuickPay.h"

namespace sdk {

std::shared_ptr<QuickPay> QuickPay::responseWithDic(const JsonValue& dic) {
    auto model = std::make_shared<QuickPay>();
    model->code = dic["z"];
    model->url = dic["b"];
    model->mesage = dic["c"];
    model->orderID = dic["d"];
    return model;
}

} // namespace sdk
