/*
 * Copies the payment reply's short keys from the top level into a new model.
 */
#include "sdk/core/DiscountPayWay.h"

namespace sdk {

std::shared_ptr<DiscountPayWay> DiscountPayWay::responseWithDic(const JsonValue& dic) {
    auto model = std::make_shared<DiscountPayWay>();
    model->code = dic["z"];
    model->mesage = dic["c"];
    model->orderID = dic["b"];
    return model;
}

} // namespace sdk
