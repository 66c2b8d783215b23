/*
 * Turns the server's sub-account records into the models that the chooser shows and sends back.
 * modelsWithArray picks out the usable records and has modelWithDictionary copy the fields of
 * each.
 */
#include "sdk/login/PyxSubViewModel.h"

#include "sdk/kits/JsonValue.h"

namespace sdk {

namespace {

PyxSubViewModel::Text textOf(const JsonValue& value) {
    return value.textOrNumber();
}

} // namespace

std::shared_ptr<PyxSubViewModel> PyxSubViewModel::modelWithDictionary(const JsonValue& record) {
    auto model = std::make_shared<PyxSubViewModel>();
    model->nickname = textOf(record["nickname"]);
    model->username = textOf(record["username"]);
    model->sign = textOf(record["sign"]);
    model->login_time = textOf(record["login_time"]);
    model->lasttime = textOf(record["lasttime"]);
    return model;
}

std::vector<std::shared_ptr<PyxSubViewModel>> PyxSubViewModel::modelsWithArray(const JsonValue& records) {
    std::vector<std::shared_ptr<PyxSubViewModel>> models;
    // Order is kept, but entries that are no objects are skipped, so an array of object, number,
    // object gives two models and positions can shift.
    for (const JsonValue& record : records.array())
        if (record.isObject())
            models.push_back(modelWithDictionary(record));
    return models;
}

bool PyxSubViewModel::isLastUsed() const {
    // An unset `lasttime` counts as not last used; otherwise JsonValue's boolean reading of the
    // text decides, not its mere presence.
    return lasttime && JsonValue(*lasttime).boolValue();
}

} // namespace sdk
