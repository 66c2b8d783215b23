/*
 * Turns packed numbers and hexadecimal texts into colours. The number forms shift and mask each
 * channel out, and the text form normalises its input, checks the length and scans three pairs;
 * both scale a channel to 0..1 through channel().
 */
#include "sdk/ui/ColorXTExtention.h"

#include "sdk/core/URLEncode.h"

#include <cctype>

namespace sdk {

namespace {

// Single-precision division, as the colours are made from.
double channel(std::uint32_t value, std::uint32_t range) {
    return double(float(value) / float(range));
}

int hexDigit(char c) {
    // Lower case is not matched here; colorWithHexString raises the text to upper case first.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A pair scanned as hexadecimal: the digits up to the first that is not one; no digit
// at all reads as 0.
std::uint32_t scanPair(const std::string& text, std::size_t at) {
    std::uint32_t value = 0;
    // "1G" reads as 1 and "G1" as 0. Both positions must exist in the text, which the caller's
    // length check ensures.
    for (std::size_t i = at; i < at + 2; ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0)
            break;
        value = value * 16 + std::uint32_t(digit);
    }
    return value;
}

} // namespace

host::Color ColorXTExtention::fromHexValue(std::uint32_t argb) {
    const std::uint32_t alphaByte = argb >> 24;
    // 0x80FF0000 is red at 128/255 alpha, but 0x00FF0000 is opaque red, so full transparency needs
    // the overload with an alpha.
    return fromHexValue(argb, alphaByte != 0 ? channel(alphaByte, 255) : 1.0);
}

host::Color ColorXTExtention::fromHexValue(std::uint32_t rgb, double alpha) {
    return {channel((rgb >> 16) & 0xff, 255), channel((rgb >> 8) & 0xff, 255), channel(rgb & 0xff, 255),
            alpha};
}

host::Color ColorXTExtention::fromShortHexValue(std::uint32_t rgb, double alpha) {
    // Four bits a channel, so the divisor is 15: 0xF80 gives 1, 8/15 and 0.
    return {channel((rgb >> 8) & 0xf, 15), channel((rgb >> 4) & 0xf, 15), channel(rgb & 0xf, 15), alpha};
}

host::Color ColorXTExtention::colorWithHexString(const std::string& text) {
    std::string s = URLEncode::trimmedWhitespaceAndNewlineString(text);
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // Tested before the prefixes are cut, and again after: "#12345" passes here with six
    // characters but has five left below and ends up clear.
    if (s.size() < 6)
        return host::Color::clear();
    if (s.compare(0, 2, "0X") == 0)
        s.erase(0, 2);
    if (!s.empty() && s[0] == '#')
        s.erase(0, 1);
    if (s.size() != 6)
        return host::Color::clear();
    return {channel(scanPair(s, 0), 255), channel(scanPair(s, 2), 255), channel(scanPair(s, 4), 255), 1.0};
}

} // namespace sdk
