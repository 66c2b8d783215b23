#pragma once

#include <optional>
#include <string>

#include "sdk/kits/DecimalNumber.h"

namespace sdk {

class JsonValue;

// One coupon of the checkout picker, every field a text as the reply gives it (numbers as
// their text).
class PyxCouponsModel {
public:
    using Text = std::optional<std::string>;

    explicit PyxCouponsModel(const JsonValue& dictionary);

    Text gamename;
    // Sent with the order when chosen.
    Text cid;
    Text coupon_name;
    // The least order amount it applies to.
    Text pay_money;
    // What it takes off.
    Text coupon_money;
    Text av_time;
    // "1" when it can be used now.
    Text av;
    // 0 for every game.
    Text gid;

    bool isUsable() const { return av == std::string("1"); }
    // What the coupon takes off an order of `price`: its amount when that is a figure at or
    // above 0 and at most the price, and its least order amount a figure at or above 0; no
    // number otherwise, and such a coupon is not taken.
    std::optional<DecimalNumber> reductionOf(const std::optional<std::string>& price) const;
    // "通用券" when gid reads as the integer 0, else "专用券".
    std::string kindText() const;
};

} // namespace sdk
