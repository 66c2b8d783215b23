/*
 * Takes the message from "b" and the url from "c", as notifyFrom in PyxPayAPI does, and adds the
 * status from "z".
 */
#include "sdk/core/NotifyServer.h"

namespace sdk {

std::shared_ptr<NotifyServer> NotifyServer::responseWithDic(const JsonValue& dic) {
    auto model = std::make_shared<NotifyServer>();
    model->code = dic["z"];
    model->messge = dic["b"];
    model->url = dic["c"];
    return model;
}

} // namespace sdk
