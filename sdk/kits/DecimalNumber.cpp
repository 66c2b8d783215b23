/*
 * Does exact decimal arithmetic on a mantissa and a scale, the value being the mantissa divided by
 * ten to the scale. Parsing, subtraction, multiplication and rounding compute in 128 bits and
 * finish in fromWide, which strips trailing zeros and refuses what exceeds the limits. Stored
 * mantissas thus stay below 10^18 in size, which is what lets the other methods scale and negate
 * them without overflow.
 */
#include "sdk/kits/DecimalNumber.h"

#include <cstdint>

namespace sdk {

namespace {

constexpr int kMaxDigits = 18;

__int128 powerOfTen(int exponent) {
    __int128 value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

// Floor division for a positive divisor.
__int128 floorDivide(__int128 value, __int128 divisor) {
    // Division truncates towards zero, so a negative value with a remainder needs one less: -125
    // by 10 gives -12, corrected to -13.
    __int128 quotient = value / divisor;
    if (value % divisor != 0 && value < 0)
        --quotient;
    return quotient;
}

} // namespace

std::optional<DecimalNumber> DecimalNumber::fromWide(__int128 mantissa, int scale) {
    // Trailing zeros of the fraction carry nothing; dropping them keeps room for digits.
    while (scale > 0 && mantissa % 10 == 0) {
        mantissa /= 10;
        --scale;
    }
    const __int128 limit = powerOfTen(kMaxDigits);
    if (mantissa >= limit || mantissa <= -limit || scale > kMaxDigits)
        return std::nullopt;
    return DecimalNumber(int64_t(mantissa), scale);
}

std::optional<DecimalNumber> DecimalNumber::parse(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    __int128 mantissa = 0;
    int scale = 0;
    int digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        // Leading zeros do not count as digits: "007.50" counts three, then becomes mantissa 75
        // with scale 1.
        if (mantissa != 0 || c != '0')
            ++digits;
        // Checked while reading, so the mantissa cannot overflow however long the text is.
        if (digits > kMaxDigits)
            return std::nullopt;
        mantissa = mantissa * 10 + (c - '0');
        if (point)
            ++scale;
        if (scale > kMaxDigits)
            return std::nullopt;
    }
    // "", "-" and "." pass the loop without a digit and are refused here.
    const bool anyDigit = text.find_first_of("0123456789") != std::string::npos;
    if (!anyDigit)
        return std::nullopt;
    return fromWide(negative ? -mantissa : mantissa, scale);
}

std::optional<DecimalNumber> DecimalNumber::minus(const DecimalNumber& other) const {
    // Both sides are brought to the larger scale; each stays below 10^36, so the difference fits
    // 128 bits.
    const int scale = _scale > other._scale ? _scale : other._scale;
    const __int128 left = __int128(_mantissa) * powerOfTen(scale - _scale);
    const __int128 right = __int128(other._mantissa) * powerOfTen(scale - other._scale);
    return fromWide(left - right, scale);
}

std::optional<DecimalNumber> DecimalNumber::times(const DecimalNumber& other) const {
    __int128 product = __int128(_mantissa) * other._mantissa;
    int scale = _scale + other._scale;
    // The product may carry more places than one number holds; the digits past 18 places
    // are below anything money shows, so they go (towards minus infinity, as rounding does).
    if (scale > kMaxDigits) {
        product = floorDivide(product, powerOfTen(scale - kMaxDigits));
        scale = kMaxDigits;
    }
    return fromWide(product, scale);
}

int DecimalNumber::compare(const DecimalNumber& other) const {
    // Both hold at most 18 digits and 18 places: the scaled values fit 128 bits.
    const int scale = _scale > other._scale ? _scale : other._scale;
    const __int128 left = __int128(_mantissa) * powerOfTen(scale - _scale);
    const __int128 right = __int128(other._mantissa) * powerOfTen(scale - other._scale);
    return left < right ? -1 : left > right ? 1 : 0;
}

DecimalNumber DecimalNumber::roundedDown(int places) const {
    if (_scale <= places)
        return *this;
    // -1.25 to one place is -125 divided by 10, which gives -13 and so -1.3.
    const __int128 mantissa = floorDivide(_mantissa, powerOfTen(_scale - places));
    return fromWide(mantissa, places).value_or(DecimalNumber());
}

int64_t DecimalNumber::ceilingOfTenfold() const {
    // The ceiling is the negated floor of the negated value: 9.49 is 949 with scale 2, and -949 by
    // 10 floors to -95, giving 95. Scale 0 multiplies instead, since its exponent would be -1.
    const __int128 tenfold =
        _scale == 0 ? __int128(_mantissa) * 10 : -floorDivide(-__int128(_mantissa), powerOfTen(_scale - 1));
    // Eighteen whole digits times ten leave 64 bits: such an amount gets the largest count.
    if (tenfold > INT64_MAX)
        return INT64_MAX;
    if (tenfold < INT64_MIN)
        return INT64_MIN;
    return int64_t(tenfold);
}

std::string DecimalNumber::text() const {
    const bool negative = _mantissa < 0;
    std::string digits = std::to_string(negative ? -_mantissa : _mantissa);
    if (_scale > 0) {
        // Pads so that a digit stands before the point: mantissa 5 with scale 2 becomes "005",
        // then "0.05".
        if (int(digits.size()) <= _scale)
            digits.insert(0, std::size_t(_scale) + 1 - digits.size(), '0');
        digits.insert(digits.size() - std::size_t(_scale), 1, '.');
    }
    return negative ? "-" + digits : digits;
}

} // namespace sdk
