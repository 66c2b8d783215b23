/*
 * Copies a flat login reply into a new model, keeping raw JSON values except isMustRZ, which
 * becomes a bool here. The reply's "tk" and "url" are not copied; loginRequest handles them before
 * it calls this.
 */
#include "sdk/core/LoginResult.h"

namespace sdk {

std::shared_ptr<LoginResult> LoginResult::responseWithDic(const JsonValue& dic) {
    auto model = std::make_shared<LoginResult>();
    model->code = dic["z"];
    model->userName = dic["b"];
    model->urserPwd = dic["c"];
    model->sign = dic["d"];
    model->sinceTime = dic["e"];
    model->mesage = dic["x"];
    model->sid = dic["sid"];
    model->rz = dic["rz"];
    model->isCancel = dic["ic"];
    model->isck = dic["isck"];
    model->isMustRZ = dic["frz"].boolValue();
    model->rzStatus = dic["nrz"];
    model->lmitTime = dic["lmit"];
    return model;
}

} // namespace sdk
