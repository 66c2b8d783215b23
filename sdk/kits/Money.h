#pragma once

#include <optional>
#include <string>

#include "sdk/kits/DecimalNumber.h"

namespace sdk {

class JsonValue;

// The one reading and showing of money for the pay centre, the coupon screens and the
// bills. A figure from the game or the server is data: it is taken only as a plain decimal
// (never an exponent, "inf" or "nan") within the range its use allows, and it shows in its
// currency's digits.
namespace Money {

// How a currency shows: at most `places` decimals, and all of them when `fixed`.
struct Digits {
    int places;
    bool fixed;
};
// Yuan amounts of an order and of coupons: "90", "9.49" (cents, no trailing zeros).
constexpr Digits kYuan{2, false};
// Voucher and star-coin balances and movements: "56.50".
constexpr Digits kYuanFixed{2, true};
// Platform coins: whole, "1234".
constexpr Digits kCoins{0, true};

// A JSON number or a text of [+|-]digits[.digits]; no number for anything else.
std::optional<DecimalNumber> read(const JsonValue& value);
std::optional<DecimalNumber> read(const std::optional<std::string>& text);

// The bounds a figure must keep: at least `least` (above it when `leastOpen`) and, when
// given, at most `most`.
struct Range {
    DecimalNumber least;
    bool leastOpen = false;
    std::optional<DecimalNumber> most;

    bool holds(const DecimalNumber& value) const;
};
// 0 or more.
Range notNegative();
// 0 or more, and at most `most`.
Range upTo(const DecimalNumber& most);

// Reads and checks in one: no number when the value is none or out of `range`.
std::optional<DecimalNumber> readWithin(const JsonValue& value, const Range& range);
std::optional<DecimalNumber> readWithin(const std::optional<std::string>& text, const Range& range);

// True when the figure needs no more decimals than the currency has.
bool fits(const DecimalNumber& amount, Digits digits);
// Reads a figure of the currency at or above 0: no number for anything else.
std::optional<DecimalNumber> readHeld(const JsonValue& value, Digits digits);

// Plain decimal text in the currency's digits, rounded towards zero: no exponent, no sign
// for 0.
std::string show(const DecimalNumber& amount, Digits digits);
// A text's figure in the currency's digits when it reads as one at or above 0, else empty.
std::string showText(const std::optional<std::string>& text, Digits digits);

} // namespace Money

} // namespace sdk
