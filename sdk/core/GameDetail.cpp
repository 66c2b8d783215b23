/*
 * Fills a new model from the short keys inside "data"; code and mesage are not set here.
 */
#include "sdk/core/GameDetail.h"

namespace sdk {

std::shared_ptr<GameDetail> GameDetail::responseWithDic(const JsonValue& dic) {
    auto model = std::make_shared<GameDetail>();
    const JsonValue& data = dic["data"];
    model->iconURL = data["z"];
    model->desc = data["b"];
    model->downLoadURL = data["e"];
    model->gameName = data["f"];
    return model;
}

} // namespace sdk
