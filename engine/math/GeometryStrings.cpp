/*
 * Turns brace-written text into points, sizes and rectangles. One pair parser reads the numbers
 * for all three: the point and size readers call it directly, while the rectangle reader first
 * cuts its text into two pairs and calls it for each.
 */
#include "math/GeometryStrings.h"

#include "base/Utils.h"

#include <cstddef>

namespace gx {

namespace {

// "{a,b}": true with the two numbers when the text has the pair form.
bool parsePair(const std::string& text, float* first, float* second) {
    if (text.empty())
        return false;
    // Text before the first opening brace and after the first closing brace is ignored.
    const std::size_t open = text.find('{');
    const std::size_t close = text.find('}');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;

    const std::string inner = text.substr(open + 1, close - open - 1);
    if (inner.empty() || inner.find_first_of("{}") != std::string::npos)
        return false;

    // Exactly one comma is accepted, so "{1,2,3}" is refused rather than cut short.
    const std::size_t comma = inner.find(',');
    if (comma == std::string::npos || inner.find(',', comma + 1) != std::string::npos)
        return false;
    const std::string a = inner.substr(0, comma);
    const std::string b = inner.substr(comma + 1);
    if (a.empty() || b.empty())
        return false;

    *first = static_cast<float>(utils::atof(a.c_str()));
    *second = static_cast<float>(utils::atof(b.c_str()));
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
    // The outer brace closes third: in "{{1,2},{3,4}}" the closing braces are at 5, 11 and 12, so
    // content becomes "{1,2},{3,4}".
    std::size_t close = text.find('}');
    for (int n = 0; n < 2 && close != std::string::npos; ++n)
        close = text.find('}', close + 1);
    if (open == std::string::npos || close == std::string::npos || close < open)
        return Rect();

    const std::string content = text.substr(open + 1, close - open - 1);
    const std::size_t pointEnd = content.find('}');
    if (pointEnd == std::string::npos)
        return Rect();
    // Searching from the end of the first pair skips the comma inside it.
    const std::size_t comma = content.find(',', pointEnd);
    if (comma == std::string::npos)
        return Rect();

    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    if (!parsePair(content.substr(0, comma), &x, &y) || !parsePair(content.substr(comma + 1), &w, &h))
        return Rect();
    return Rect(x, y, w, h);
}

} // namespace gx
