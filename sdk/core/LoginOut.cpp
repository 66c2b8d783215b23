/*
 * Maps the flat logout reply onto the two inherited fields, status from "z" and message from "b".
 */
#include "sdk/core/LoginOut.h"

namespace sdk {

std::shared_ptr<LoginOut> LoginOut::responseWithDic(const JsonValue& dic) {
    auto model = std::make_shared<LoginOut>();
    model->code = dic["z"];
    model->mesage = dic["b"];
    return model;
}

} // namespace sdk
