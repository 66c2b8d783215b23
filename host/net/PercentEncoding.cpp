/*
 * Escapes and unescapes URL text byte by byte in a single pass, so decoded output is not decoded
 * again: "%2541" becomes "%41".
 */
#include "host/net/PercentEncoding.h"

#include "host/text/HexDigit.h"

namespace host {

std::string percentEncode(const std::string& text, const std::string& kept) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps c >> 4 within 0 to 15 for bytes above 127. The two UTF-8 bytes C3 A9
    // become "%C3%A9".
    for (unsigned char c : text) {
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // A zero byte is escaped even if kept contains one.
        if (alphanumeric || (c != 0 && kept.find(static_cast<char>(c)) != std::string::npos)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        }
    }
    return out;
}

std::string percentDecode(const std::string& text, bool plusIsSpace) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "%41" gives 4 * 16 + 1 = 65, "A"; a cut-off "%4" at the end is copied as it is.
        if (text[i] == '%' && i + 2 < text.size() && host::hexDigitValue(text[i + 1]) >= 0 &&
            host::hexDigitValue(text[i + 2]) >= 0) {
            out +=
                static_cast<char>(host::hexDigitValue(text[i + 1]) * 16 + host::hexDigitValue(text[i + 2]));
            i += 2;
        } else if (plusIsSpace && text[i] == '+') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace host
