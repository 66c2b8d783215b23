/*
 * Copies the reply's code, balance and message from top-level keys into a new model.
 */
#include "sdk/core/GetMyPtbResult.h"

namespace sdk {

std::shared_ptr<GetMyPtbResult> GetMyPtbResult::responseWithDic(const JsonValue& dic) {
    auto model = std::make_shared<GetMyPtbResult>();
    model->code = dic["z"];
    model->ptb = dic["b"];
    model->mesage = dic["c"];
    return model;
}

} // namespace sdk
