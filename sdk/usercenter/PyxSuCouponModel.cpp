/*
 * Reads one coupon record into optional texts, so that an absent field stays distinct from an
 * empty one, and keeps "cid" as raw JSON.
 */
#include "sdk/usercenter/PyxSuCouponModel.h"

namespace sdk {

namespace {

// Texts and numbers as their text, booleans as "1" or "0".
std::optional<std::string> couponText(const JsonValue& value) {
    if (value.kind() == JsonValue::Kind::Bool)
        return value.textForm();
    return value.textOrNumber();
}

} // namespace

PyxSuCouponModel::PyxSuCouponModel(const JsonValue& record)
    : gamename(couponText(record["gamename"])), time(couponText(record["time"])), cid(record["cid"]),
      coupon_money(couponText(record["coupon_money"])), pay_money(couponText(record["pay_money"])),
      is_get(couponText(record["is_get"])), end_time(couponText(record["end_time"])) {}

// A coupon without "is_get" counts as unclaimed; a JSON true was stored as "1" and counts as
// claimed.
bool PyxSuCouponModel::isGet() const {
    return is_get && JsonValue(*is_get).boolValue();
}

} // namespace sdk
