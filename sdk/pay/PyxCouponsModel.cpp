/*
 * Reads a coupon out of the reply and works out what it takes off an order. The constructor keeps
 * the amounts as text and reductionOf parses them when asked, so a malformed figure survives
 * construction and is refused there.
 */
#include "sdk/pay/PyxCouponsModel.h"

#include "sdk/kits/JsonValue.h"
#include "sdk/kits/Money.h"

namespace sdk {

namespace {

PyxCouponsModel::Text couponText(const JsonValue& value) {
    return value.textOrNumber();
}

} // namespace

PyxCouponsModel::PyxCouponsModel(const JsonValue& dictionary)
    : gamename(couponText(dictionary["gamename"])), cid(couponText(dictionary["cid"])),
      coupon_name(couponText(dictionary["coupon_name"])), pay_money(couponText(dictionary["pay_money"])),
      coupon_money(couponText(dictionary["coupon_money"])), av_time(couponText(dictionary["av_time"])),
      av(couponText(dictionary["av"])), gid(couponText(dictionary["gid"])) {}

std::optional<DecimalNumber> PyxCouponsModel::reductionOf(const std::optional<std::string>& price) const {
    // The price is read first because it becomes the upper bound for coupon_money: at "100" a
    // reduction of "100" passes and "100.01" does not.
    const std::optional<DecimalNumber> order = Money::readWithin(price, Money::notNegative());
    if (!order || !Money::readWithin(pay_money, Money::notNegative()))
        return std::nullopt;
    return Money::readWithin(coupon_money, Money::upTo(*order));
}

std::string PyxCouponsModel::kindText() const {
    return readInt32(gid.value_or("")) == 0 ? "通用券" : "专用券";
}

} // namespace sdk
