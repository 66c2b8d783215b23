#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sdk/kits/JsonValue.h"
#include "sdk/usercenter/PagedRecord.h"

namespace sdk {

// A game of the booking lists, from an entry of "Sdkhome/bookinglist" or
// "Sdkhome/mybookinglist"; every field takes the key of its name but gid, which takes "id".
class PyxSuOrderModel : public PagedRecord {
public:
    using Text = std::optional<std::string>;

    explicit PyxSuOrderModel(const JsonValue& entry);

    JsonValue gid;
    Text pic1;
    Text welfare;
    Text booking;
    // Empty or absent: no discount badge.
    Text box_discount;
    JsonValue downloadnum;
    Text gamesize;
    Text gamename;
    // Perk tags; the row shows the first three.
    std::vector<std::string> fuli;
};

} // namespace sdk
