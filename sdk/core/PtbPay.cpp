/*
 * Reads a coin payment's reply, where "b" is the order id and the message sits under "c", not
 * under "b" as in LoginOut.
 */
#include "sdk/core/PtbPay.h"

namespace sdk {

std::shared_ptr<PtbPay> PtbPay::responseWithDic(const JsonValue& dic) {
    auto model = std::make_shared<PtbPay>();
    model->code = dic["z"];
    model->mesage = dic["c"];
    model->orderID = dic["b"];
    return model;
}

} // namespace sdk
