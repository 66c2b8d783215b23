/*
 * Copies the balance reply's code, amount and message from top-level keys into a new model.
 */
#include "sdk/core/GetMyDiscountResult.h"

namespace sdk {

std::shared_ptr<GetMyDiscountResult> GetMyDiscountResult::responseWithDic(const JsonValue& dic) {
    auto model = std::make_shared<GetMyDiscountResult>();
    model->code = dic["z"];
    model->discountNum = dic["b"];
    model->mesage = dic["c"];
    return model;
}

} // namespace sdk
