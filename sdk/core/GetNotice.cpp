/*
 * Builds the notice model from the reply, storing the status as text so that readers meet one form
 * whatever kind was sent.
 */
#include "sdk/core/GetNotice.h"

namespace sdk {

std::shared_ptr<GetNotice> GetNotice::responseWithDic(const JsonValue& dic) {
    auto model = std::make_shared<GetNotice>();
    const JsonValue& data = dic["data"];
    model->code = dic["code"];
    model->mesage = dic["msg"];
    model->content = data["content"];
    model->status = JsonValue(data["status"].textForm());
    model->noticeId = data["id"];
    return model;
}

} // namespace sdk
