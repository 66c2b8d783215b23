#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "math/GeometryStrings.h"

using gx::Rect;
using gx::Size;
using gx::Vec2;

TEST(GeometryStrings, PairsThatParse) {
    struct Case {
        const char* text;
        float x, y;
    };
    const Case cases[] = {
        {"{1.5,-2}", 1.5f, -2.0f},
        {"{ 1.5 , -2}", 1.5f, -2.0f},
        {"abc{3,4}xyz}", 3.0f, 4.0f},                      // text around the braces is ignored
        {"{abc,2}", 0.0f, 2.0f},                           // a part that is no number reads as 0
        {"{ , 7}", 0.0f, 7.0f},                            // a blank part is not empty
        {"{3.14159265358979,1}", 3.1415926f, 1.0f},        // digits past the seventh decimal are dropped
        {"{1.0000000000000001e-05,2e3}", 1e-05f, 2000.0f}, // the exponent is kept whole
        {"{-.25,+7}", -0.25f, 7.0f},
        {"{12px,3.5.5}", 12.0f, 3.5f}, // trailing text after a number is ignored
        {"{1e,5E+1}", 1.0f, 50.0f},    // "e" without digits is not an exponent
    };
    for (const Case& c : cases) {
        const Vec2 p = gx::PointFromString(c.text);
        EXPECT_EQ(p.x, c.x) << c.text;
        EXPECT_EQ(p.y, c.y) << c.text;
        const Size s = gx::SizeFromString(c.text);
        EXPECT_EQ(s.width, c.x) << c.text;
        EXPECT_EQ(s.height, c.y) << c.text;
    }
}

TEST(GeometryStrings, MalformedPairsGiveZero) {
    const char* cases[] = {"",       "1,2",  "{,2}",   "{1,}",  "{1,2,3}", "{}",
                           "}{1,2}", "{1,2", "{{1,2}", "{1 2}", "1,2}"};
    for (const char* text : cases) {
        const Vec2 p = gx::PointFromString(text);
        EXPECT_EQ(p.x, 0.0f) << text;
        EXPECT_EQ(p.y, 0.0f) << text;
        const Size s = gx::SizeFromString(text);
        EXPECT_EQ(s.width, 0.0f) << text;
        EXPECT_EQ(s.height, 0.0f) << text;
    }
}

TEST(GeometryStrings, Rectangles) {
    struct Case {
        const char* text;
        Rect expected;
    };
    const Case cases[] = {
        {"{{1,2},{3,4}}", Rect(1, 2, 3, 4)},
        {"{ {1.5, -2} , {30,40} }", Rect(1.5f, -2, 30, 40)},
        {"frame={{-1,-2},{3,4}} trailing}", Rect(-1, -2, 3, 4)},
        {"{{1,2},{3,4}", Rect()}, // last closing brace missing
        {"{{1,2},{3}}", Rect()},  // size with one number
        {"{{1,2}{3,4}}", Rect()}, // no comma between the pairs
        {"{{1,2,3},{4,5}}", Rect()},
        {"{{},{3,4}}", Rect()},
        {"", Rect()},
        {"}}}{", Rect()},
    };
    for (const Case& c : cases) {
        const Rect r = gx::RectFromString(c.text);
        EXPECT_EQ(r.origin.x, c.expected.origin.x) << c.text;
        EXPECT_EQ(r.origin.y, c.expected.origin.y) << c.text;
        EXPECT_EQ(r.size.width, c.expected.size.width) << c.text;
        EXPECT_EQ(r.size.height, c.expected.size.height) << c.text;
    }
}

TEST(GeometryStrings, LongNumberTextIsReadFromItsFirst256Characters) {
    // 252 leading zeros leave room for only "1.23" of the number within 256 characters.
    const std::string text = "{" + std::string(252, '0') + "1.2345,5}";
    EXPECT_EQ(gx::PointFromString(text).x, 1.23f);
}

TEST(GeometryStrings, DecimalPointDoesNotFollowTheLocale) {
    const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8"};
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    bool switched = false;
    for (const char* name : commaLocales)
        if (std::setlocale(LC_NUMERIC, name)) {
            switched = true;
            break;
        }
    if (!switched)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    const Vec2 p = gx::PointFromString("{1.5,2.25}");
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(p.x, 1.5f);
    EXPECT_EQ(p.y, 2.25f);
}
