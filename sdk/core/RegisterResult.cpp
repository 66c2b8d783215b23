/*
 * Copies one registration reply into a new model; "c" fills the password here, and the message
 * comes from "d".
 */
#include "sdk/core/RegisterResult.h"

namespace sdk {

std::shared_ptr<RegisterResult> RegisterResult::responseWithDic(const JsonValue& dic) {
    auto model = std::make_shared<RegisterResult>();
    model->code = dic["z"];
    model->userName = dic["b"];
    model->userPwd = dic["c"];
    model->mesage = dic["d"];
    return model;
}

} // namespace sdk
