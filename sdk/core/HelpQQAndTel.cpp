/*
 * Copies the contact fields out of the nested "data" object; code stays absent, since
 * GetServiceQQAndPhonesuccess tests the status before it calls this.
 */
#include "sdk/core/HelpQQAndTel.h"

namespace sdk {

std::shared_ptr<HelpQQAndTel> HelpQQAndTel::responseWithDic(const JsonValue& dic) {
    auto model = std::make_shared<HelpQQAndTel>();
    const JsonValue& data = dic["data"];
    model->QQ = data["b"];
    model->TEL = data["z"];
    model->mesage = data["d"];
    model->ttbRate = data["c"];
    model->libaoShow = data["e"];
    return model;
}

} // namespace sdk
