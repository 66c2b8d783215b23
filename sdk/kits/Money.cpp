/*
 * Reads money figures into DecimalNumber, checks them against bounds and turns them back into
 * text. Each reader builds on the one before: read() parses, readWithin() adds the range and
 * readHeld() the currency's digits. A refusal at any stage is an empty optional, so callers cannot
 * tell an unreadable figure from one out of bounds.
 */
#include "sdk/kits/Money.h"

#include "sdk/kits/JsonValue.h"

#include <cmath>

namespace sdk {

namespace Money {

std::optional<DecimalNumber> read(const JsonValue& value) {
    if (value.isNumber()) {
        // A value built from a double can be infinite or NaN, which has no decimal form.
        if (!std::isfinite(value.real()))
            return std::nullopt;
        // A number's text form: whole numbers as digits, others in the shortest form that
        // reads back, which takes an exponent only for figures no amount reaches.
        return DecimalNumber::parse(value.textOrNumber().value_or(""));
    }
    if (value.isText())
        return DecimalNumber::parse(value.text());
    return std::nullopt;
}

std::optional<DecimalNumber> read(const std::optional<std::string>& text) {
    return text ? DecimalNumber::parse(*text) : std::nullopt;
}

bool Range::holds(const DecimalNumber& value) const {
    // The sign of the comparison serves both tests: negative is below the bound, zero is on it and
    // fails only when the bound is open. The upper bound always includes itself.
    const int low = value.compare(least);
    if (low < 0 || (leastOpen && low == 0))
        return false;
    return !most || value.compare(*most) <= 0;
}

Range notNegative() {
    return Range{};
}

Range upTo(const DecimalNumber& most) {
    Range range;
    range.most = most;
    return range;
}

std::optional<DecimalNumber> readWithin(const JsonValue& value, const Range& range) {
    std::optional<DecimalNumber> number = read(value);
    if (number && !range.holds(*number))
        return std::nullopt;
    return number;
}

std::optional<DecimalNumber> readWithin(const std::optional<std::string>& text, const Range& range) {
    std::optional<DecimalNumber> number = read(text);
    if (number && !range.holds(*number))
        return std::nullopt;
    return number;
}

// Rounding changes a figure only when it has digits to lose: 9.49 fits two places, 9.499 becomes
// 9.49 and does not.
bool fits(const DecimalNumber& amount, Digits digits) {
    return amount.roundedDown(digits.places).compare(amount) == 0;
}

std::optional<DecimalNumber> readHeld(const JsonValue& value, Digits digits) {
    std::optional<DecimalNumber> amount = readWithin(value, notNegative());
    // Surplus decimals refuse the figure instead of being rounded away.
    if (amount && !fits(*amount, digits))
        return std::nullopt;
    return amount;
}

std::string show(const DecimalNumber& amount, Digits digits) {
    // The sign is taken off before rounding and put back at the end, unless nothing is left:
    // -0.004 in two fixed places is "0.00".
    const DecimalNumber shown = amount.magnitude().roundedDown(digits.places);
    std::string text = shown.text();
    if (digits.fixed && digits.places > 0) {
        const std::size_t point = text.find('.');
        // Counts the decimals already there. "56.5" has one and gets one zero; "56" has none and
        // gets a point and two. Rounding has left at most `places`, so the subtraction below
        // cannot wrap.
        const std::size_t have = point == std::string::npos ? 0 : text.size() - point - 1;
        if (point == std::string::npos)
            text += '.';
        text.append(std::size_t(digits.places) - have, '0');
    }
    return amount.isNegative() && !shown.isZero() ? "-" + text : text;
}

std::string showText(const std::optional<std::string>& text, Digits digits) {
    const std::optional<DecimalNumber> amount = readWithin(text, notNegative());
    return amount ? show(*amount, digits) : std::string();
}

} // namespace Money

} // namespace sdk
