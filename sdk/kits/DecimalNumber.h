#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sdk {

// An exact decimal number for money: a whole mantissa and a count of decimal places, so
// 0.1 is one tenth and not the nearest binary fraction. Up to 18 significant digits;
// results that would need more are no number at all.
class DecimalNumber {
public:
    DecimalNumber() = default;

    // Reads [sign]digits[.digits] (digits on at least one side of the point), the whole
    // text; anything else is no number.
    static std::optional<DecimalNumber> parse(const std::string& text);

    std::optional<DecimalNumber> minus(const DecimalNumber& other) const;
    std::optional<DecimalNumber> times(const DecimalNumber& other) const;
    // Towards minus infinity, to at most `places` decimal places.
    DecimalNumber roundedDown(int places) const;
    // The least whole number not below the value times ten (tenths of a yuan as coins),
    // held to the 64-bit range.
    int64_t ceilingOfTenfold() const;

    bool isNegative() const { return _mantissa < 0; }
    bool isZero() const { return _mantissa == 0; }
    DecimalNumber magnitude() const { return DecimalNumber(_mantissa < 0 ? -_mantissa : _mantissa, _scale); }
    // Below 0, 0 or above 0 as this is below, equal to or above `other`.
    int compare(const DecimalNumber& other) const;
    // Plain text without trailing zeros: "90", "9.49", "-4", "0".
    std::string text() const;

private:
    DecimalNumber(int64_t mantissa, int scale) : _mantissa(mantissa), _scale(scale) {}
    static std::optional<DecimalNumber> fromWide(__int128 mantissa, int scale);

    int64_t _mantissa = 0;
    int _scale = 0;
};

} // namespace sdk
