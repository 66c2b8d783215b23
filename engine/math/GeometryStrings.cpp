#include "math/GeometryStrings.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <system_error>

namespace gx {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The C library's space set, fixed so that the reading does not depend on the locale.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads a leading decimal number the way the engine reads numbers from its data files: leading space is
// skipped, at most 256 characters are looked at, digits past the seventh after the point are dropped,
// an exponent is kept whole, and trailing text is ignored. Independent of the locale; 0 when no number.
double readNumber(const std::string& text) {
    const std::size_t end = text.size() < 256 ? text.size() : 256;
    std::size_t i = 0;
    while (i < end && isSpace(text[i]))
        ++i;

    // kept is what the number is read from: sign, integer digits, point, at most 7 fraction digits,
    // exponent. A lone point gets a leading 0 so that from_chars accepts it.
    std::string kept;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    bool anyDigit = false;
    kept += '0';
    while (i < end && isDigit(text[i])) {
        kept += text[i++];
        anyDigit = true;
    }
    if (i < end && text[i] == '.') {
        kept += '.';
        ++i;
        for (int fraction = 0; i < end && isDigit(text[i]); ++fraction, ++i) {
            if (fraction < 7)
                kept += text[i];
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return 0.0;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < end && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < end && isDigit(text[j])) {
            kept += 'e';
            kept.append(text, i + 1, j - (i + 1));
            while (j < end && isDigit(text[j]))
                kept += text[j++];
        }
    }

    double value = 0.0;
    const std::from_chars_result r = std::from_chars(kept.data(), kept.data() + kept.size(), value);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large reads as infinity and too small as zero, as the C library answers.
        const bool tiny = kept.find("e-") != std::string::npos;
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (r.ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

// "{a,b}": true with the two numbers when the text has the pair form.
bool parsePair(const std::string& text, float* first, float* second) {
    if (text.empty())
        return false;
    const std::size_t open = text.find('{');
    const std::size_t close = text.find('}');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;

    const std::string inner = text.substr(open + 1, close - open - 1);
    if (inner.empty() || inner.find_first_of("{}") != std::string::npos)
        return false;

    const std::size_t comma = inner.find(',');
    if (comma == std::string::npos || inner.find(',', comma + 1) != std::string::npos)
        return false;
    const std::string a = inner.substr(0, comma);
    const std::string b = inner.substr(comma + 1);
    if (a.empty() || b.empty())
        return false;

    *first = static_cast<float>(readNumber(a));
    *second = static_cast<float>(readNumber(b));
    return true;
}

} // namespace

Vec2 PointFromString(const std::string& text) {
    float x = 0.0f, y = 0.0f;
    if (!parsePair(text, &x, &y))
        return Vec2();
    return Vec2(x, y);
}

Size SizeFromString(const std::string& text) {
    float w = 0.0f, h = 0.0f;
    if (!parsePair(text, &w, &h))
        return Size();
    return Size(w, h);
}

Rect RectFromString(const std::string& text) {
    if (text.empty())
        return Rect();
    const std::size_t open = text.find('{');
    std::size_t close = text.find('}');
    for (int n = 0; n < 2 && close != std::string::npos; ++n)
        close = text.find('}', close + 1);
    if (open == std::string::npos || close == std::string::npos || close < open)
        return Rect();

    const std::string content = text.substr(open + 1, close - open - 1);
    const std::size_t pointEnd = content.find('}');
    if (pointEnd == std::string::npos)
        return Rect();
    const std::size_t comma = content.find(',', pointEnd);
    if (comma == std::string::npos)
        return Rect();

    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    if (!parsePair(content.substr(0, comma), &x, &y) || !parsePair(content.substr(comma + 1), &w, &h))
        return Rect();
    return Rect(x, y, w, h);
}

} // namespace gx
