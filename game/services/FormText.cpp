/*
 * Turns bytes into form text and back. Both directions share isKept, so decode unescapes just
 * those bytes that encode would have escaped.
 */
#include "game/services/FormText.h"

#include "host/text/HexDigit.h"

bool FormText::isKept(unsigned char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           byte == '*' || byte == '-' || byte == '.' || byte == '_';
}

std::string FormText::encode(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // Plain char may be signed; without the cast a byte above 127 would give a negative index
        // into kDigits.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (isKept(byte)) {
            out.push_back(c);
        } else if (byte == ' ') {
            out.push_back('+');
        } else {
            // The high half comes first: '/' is 0x2F, so it becomes "%2F".
            out.push_back('%');
            out.push_back(kDigits[byte >> 4]);
            out.push_back(kDigits[byte & 15]);
        }
    }
    return out;
}

std::string FormText::decode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
            continue;
        }
        // Both digits must lie within the text, so a "%2" at the very end falls through and is
        // copied as it stands.
        if (c == '%' && i + 2 < text.size() && host::hexDigitValue(text[i + 1]) >= 0 &&
            host::hexDigitValue(text[i + 2]) >= 0) {
            const unsigned char byte = static_cast<unsigned char>(host::hexDigitValue(text[i + 1]) * 16 +
                                                                  host::hexDigitValue(text[i + 2]));
            // "%2F" gives 2 * 16 + 15 = 47, a slash, and is decoded. "%41" gives 65, the letter A,
            // so the percent sign is copied below and the digits follow in the next two passes.
            if (!isKept(byte) && byte != ' ') {
                out.push_back(static_cast<char>(byte));
                i += 2;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}
