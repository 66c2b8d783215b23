#pragma once

#include <string>

#include "sdk/kits/JsonValue.h"
#include "sdk/usercenter/PagedRecord.h"

namespace sdk {

// One comment or reply of the guides tab. A record is shared, not copied: the comments
// list and the replies page's header hold the same one, so a like on either shows on both.
class PyxPingModel : public PagedRecord {
public:
    static constexpr double kHeadExtra = 147.5;
    static constexpr double kHeadFontSize = 13.0;

    explicit PyxPingModel(const JsonValue& entry);

    std::string full_name;
    std::string content;
    std::string createtime;
    std::string plpic;
    std::string avatar;
    JsonValue number_reply;
    JsonValue good;
    JsonValue isgood;
    JsonValue level;
    JsonValue goldcoin;
    // "id": sent as "comments_id" and "pid".
    JsonValue Id;
    std::string vippic;
    // Its "pic" is the pay badge's picture; no entries hide the badge.
    JsonValue paypic;

    // A like was sent and has no answer yet: its buttons stay off, so a second tap sends nothing.
    bool likeSent = false;

    bool hasPayBadge() const;
    // The replies page's header height: the text in the system font 13 at the main screen's
    // width less 32, plus 147.5. Measured once and kept, even if the text changes later.
    double headH();

private:
    double _headH = 0.0;
};

} // namespace sdk
