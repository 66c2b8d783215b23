#pragma once

#include <optional>
#include <string>

#include "host/ui/AttributedText.h"
#include "host/ui/Font.h"

namespace sdk {

// Text helpers shared by the SDK: MD5 signs, URL escaping in GB 18030, trims, the
// validators (ICU regular expressions over the whole text), the SDK resource bundle,
// order numbers, time stamps and text measuring. The receiving text comes first.
class URLEncode {
public:
    static std::string md5String(const std::string& text);
    // Each byte as two lower-case hexadecimal digits; empty for a length of 0 or less.
    static std::string stringFromBytes(const unsigned char* bytes, int length);
    // Percent-escapes the GB 18030 bytes of every character but letters, digits, "-",
    // "." and "_".
    static std::string URLEncodedString(const std::string& text);
    static bool isEmptyOrWhitespace(const std::string& text);
    // Without leading and trailing spaces and tabs.
    static std::string trimmedWhitespaceString(const std::string& text);
    // Without leading and trailing white space and line breaks.
    static std::string trimmedWhitespaceAndNewlineString(const std::string& text);
    static bool isTelephone(const std::string& text);
    static bool isEmail(const std::string& text);
    // 6 to 20 characters with a digit and an ASCII letter: an acceptable password.
    static bool isWeakPswd(const std::string& text);
    static bool isURL(const std::string& text);
    static bool isSignWithUserName(const std::string& sign, const std::string& userName,
                                   const std::string& appkey, const std::string& sinceTime);
    // "?gid=...&sign=...&device=ios" for the signed web pages; each value percent-encoded,
    // the sign over the raw values.
    static std::string getWebViewURLArgument();
    // "PyxSDK.bundle/<name>" when the SDK bundle exists, else the name.
    static std::string getImagePath(const std::string& name);
    // The SDK bundle's folder, or the main bundle's when it is missing.
    static std::string getBundlePath();
    static std::string getSdkBundle() { return getBundlePath(); }
    // Milliseconds since 1970 followed by 1 to 4 random digits.
    static std::string getOrderNumber();
    // Present, not empty, and only digits and full stops.
    static bool isNumber(const std::optional<std::string>& text);
    // Seconds since 1970, rounded.
    static std::string getNowTimeTimestamp();
    // The height the text needs at the width in the system font (size 13 for 0 or less;
    // an absent or empty text measures as "无"), rounded up.
    static double getHeightWithText(const std::optional<std::string>& text, double width, double fontSize);
    // The text with its first character in the font.
    static host::AttributedText getPriceAttribute(const std::string& text, const host::Font& firstFont);

    // The patterns, for the tests and their agreement check.
    static const char* const kTelephonePatterns[5];
    static const char* const kEmailPattern;
    static const char* const kURLPattern;
    static const char* const kWeakPasswordPattern;
    // Whether the whole text matches the ICU pattern.
    static bool matches(const std::string& pattern, const std::string& text);
};

} // namespace sdk
