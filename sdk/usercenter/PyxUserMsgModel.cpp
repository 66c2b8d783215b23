#include "sdk/usercenter/PyxUserMsgModel.h"

namespace sdk {

namespace {

// Texts and numbers as their text, booleans as "1" or "0"; nothing for the rest.
std::optional<std::string> messageText(const JsonValue& value) {
    if (value.kind() == JsonValue::Kind::Bool)
        return value.textForm();
    return value.textOrNumber();
}

} // namespace

PyxUserMsgModel::PyxUserMsgModel(const JsonValue& entry)
    : msgId(entry["id"]), status(messageText(entry["status"])), title(messageText(entry["title"])),
      content(messageText(entry["content"])), addtime(messageText(entry["addtime"])),
      url(messageText(entry["url"])) {}

bool PyxUserMsgModel::isRead() const {
    return status && JsonValue(*status).boolValue();
}

} // namespace sdk
