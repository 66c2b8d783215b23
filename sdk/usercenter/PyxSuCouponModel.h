#pragma once

#include <optional>
#include <string>

#include "sdk/kits/JsonValue.h"
#include "sdk/usercenter/PagedRecord.h"

namespace sdk {

// One coupon of the coupon centre or of my coupons, each field from the key of its name.
class PyxSuCouponModel : public PagedRecord {
public:
    using Text = std::optional<std::string>;

    explicit PyxSuCouponModel(const JsonValue& record);

    Text gamename;
    Text time;
    // Sent back as it came when claiming.
    JsonValue cid;
    Text coupon_money;
    Text pay_money;
    // "1" once claimed.
    Text is_get;
    Text end_time;

    bool isGet() const;
};

} // namespace sdk
