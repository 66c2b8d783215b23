#pragma once

#include <optional>
#include <string>

#include "sdk/kits/JsonValue.h"
#include "sdk/usercenter/PagedRecord.h"

namespace sdk {

// One message of the message centre, from an entry of "Mynews/listnews".
class PyxUserMsgModel : public PagedRecord {
public:
    using Text = std::optional<std::string>;

    explicit PyxUserMsgModel(const JsonValue& entry);

    // "id", sent back as it came to mark the message read.
    JsonValue msgId;
    // Read when it reads as true ("1"); absent means unread.
    Text status;
    Text title;
    Text content;
    Text addtime;
    Text url;

    bool isRead() const;
};

} // namespace sdk
