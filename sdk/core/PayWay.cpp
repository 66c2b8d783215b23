/*
 * Builds a list model out of further PayWay objects: the outer one takes "code" and "msg" for the
 * whole reply, while each element reuses code and mesage for its own "z" and "b".
 */
#include "sdk/core/PayWay.h"

namespace sdk {

std::shared_ptr<PayWay> PayWay::responseWithDic(const JsonValue& dic) {
    auto model = std::make_shared<PayWay>();
    model->code = dic["code"];
    model->mesage = dic["msg"];
    for (const JsonValue& element : dic["data"].array()) {
        auto item = std::make_shared<PayWay>();
        item->code = element["z"];
        item->mesage = element["b"];
        model->data.push_back(std::move(item));
    }
    return model;
}

} // namespace sdk
