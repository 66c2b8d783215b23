// The pay centre's readings of amounts from the game and the server, the coupons' and the
// bills' readings through Money, and the top-up page's reading of a typed amount: the input
// is two texts split at the first newline. Every reading is total, what reads as a number
// reads back as the same number from its text, what shows is a plain figure, and a coupon
// taken never takes off more than the price nor less than 0.

#include "sdk/kits/DecimalNumber.h"
#include "sdk/kits/JsonValue.h"
#include "sdk/kits/Money.h"
#include "sdk/pay/PyxCouponsModel.h"
#include "sdk/pay/PyxNewPayVC.h"
#include "sdk/pay/PyxSuPtbVC.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void roundTrip(const std::string& text) {
    const std::optional<sdk::DecimalNumber> number = sdk::DecimalNumber::parse(text);
    if (!number)
        return;
    const std::optional<sdk::DecimalNumber> again = sdk::DecimalNumber::parse(number->text());
    if (!again || again->text() != number->text())
        std::abort();
    (void)number->ceilingOfTenfold();
}

// A shown figure: digits with at most one point and a leading "-", nothing else.
void checkShown(const std::string& shown, const sdk::Money::Digits& digits) {
    const std::size_t start = !shown.empty() && shown[0] == '-' ? 1 : 0;
    if (shown.size() <= start)
        std::abort();
    const std::size_t point = shown.find('.');
    for (std::size_t i = start; i < shown.size(); ++i)
        if (i != point && (shown[i] < '0' || shown[i] > '9'))
            std::abort();
    const std::size_t places = point == std::string::npos ? 0 : shown.size() - point - 1;
    if (int(places) > digits.places || (digits.fixed && int(places) != digits.places))
        std::abort();
}

void money(const std::string& text) {
    for (const sdk::JsonValue& value :
         {sdk::JsonValue(text), sdk::JsonValue(std::strtod(text.c_str(), nullptr))}) {
        const std::optional<sdk::DecimalNumber> amount = sdk::Money::read(value);
        if (!amount)
            continue;
        for (const sdk::Money::Digits& digits :
             {sdk::Money::kYuan, sdk::Money::kYuanFixed, sdk::Money::kCoins})
            checkShown(sdk::Money::show(*amount, digits), digits);
        if (sdk::Money::readWithin(value, sdk::Money::notNegative()) && amount->isNegative())
            std::abort();
    }
    (void)sdk::Money::showText(text, sdk::Money::kYuan);
}

// A coupon of `reduction` off an order of `price` (and the other way round).
void coupon(const std::string& price, const std::string& reduction) {
    sdk::JsonValue record{sdk::JsonValue::Object()};
    record.set("coupon_money", reduction);
    record.set("pay_money", price);
    const sdk::PyxCouponsModel model(record);
    const std::optional<sdk::DecimalNumber> off = model.reductionOf(price);
    if (!off)
        return;
    const std::optional<sdk::DecimalNumber> order = sdk::DecimalNumber::parse(price);
    if (!order || off->isNegative() || off->compare(*order) > 0)
        std::abort();
    const std::optional<std::string> left = sdk::PyxNewPayVC::calculateMoney(price, off->text(), "-");
    const std::optional<sdk::DecimalNumber> rest = sdk::DecimalNumber::parse(left.value_or(""));
    if (!rest || rest->isNegative() || rest->compare(*order) > 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\n');
    const std::string left = input.substr(0, split);
    const std::string right = split == std::string::npos ? std::string() : input.substr(split + 1);
    roundTrip(left);
    roundTrip(right);
    money(left);
    money(right);
    coupon(left, right);
    coupon(right, left);
    // A payable amount is always a number above 0.
    if (sdk::PyxNewPayVC::isPayableAmount(left)) {
        const std::optional<sdk::DecimalNumber> amount = sdk::DecimalNumber::parse(left);
        if (!amount || amount->isNegative() || amount->text() == "0")
            std::abort();
    }
    // A typed amount that is taken has exactly one decimal and a digit other than 0, and is
    // the same number as typed wherever the decimal arithmetic holds both.
    if (const std::optional<std::string> typed = sdk::PyxSuPtbVC::typedAmount(left)) {
        const std::size_t point = typed->find('.');
        if (point == std::string::npos || point + 2 != typed->size() ||
            typed->find_first_of("123456789") == std::string::npos)
            std::abort();
        const std::optional<sdk::DecimalNumber> sent = sdk::DecimalNumber::parse(*typed);
        const std::optional<sdk::DecimalNumber> read = sdk::DecimalNumber::parse(left);
        if (sent && read && sent->text() != read->text())
            std::abort();
    }
    for (const char* way : {"-", "*", "/"}) {
        const std::optional<std::string> result = sdk::PyxNewPayVC::calculateMoney(left, right, way);
        if (result) {
            roundTrip(*result);
            (void)sdk::PyxNewPayVC::coinsText(*result);
        }
    }
    return 0;
}
