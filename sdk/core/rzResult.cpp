/*
 * Maps the reply's short keys onto a new shared model, reducing only "frz" to a plain bool.
 */
#include "sdk/core/rzResult.h"

namespace sdk {

std::shared_ptr<rzResult> rzResult::responseWithDic(const JsonValue& dic) {
    auto model = std::make_shared<rzResult>();
    model->code = dic["z"];
    model->mesage = dic["b"];
    model->isMustRZ = dic["frz"].boolValue();
    model->rzStatus = dic["nrz"];
    model->lmitTime = dic["lmit"];
    return model;
}

} // namespace sdk
