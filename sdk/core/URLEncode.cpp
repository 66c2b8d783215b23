/*
 * Turns text into the signed, escaped, checked and measured forms the SDK works with. Text arrives
 * as UTF-8; the trims and pattern checks convert it to ICU's UTF-16 first, so they judge
 * characters and not bytes. Signs go through md5String and stringFromBytes, which give lower-case
 * hexadecimal. The web page query reads the account values from the shared store, signs them raw
 * and only then escapes them. Two escapes stand side by side: URLEncodedString converts to GB
 * 18030 first, whereas the query escapes the UTF-8 bytes as they are.
 */
#include "sdk/core/URLEncode.h"

#include "sdk/core/SdkKeys.h"
#include "sdk/core/ShareVale.h"

#include "host/storage/Bundle.h"
#include "host/ui/TextLayout.h"

#include <openssl/evp.h>
#include <sys/stat.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace sdk {

// Alternatives of which one match is enough. The first takes "13812345678" as 1, 38 and eight more
// digits; the last takes numbers starting with 0, such as "02112345678", read as area code 021 and
// eight digits. The array size is repeated in the header, so a new pattern changes both.
const char* const URLEncode::kTelephonePatterns[5] = {
    "^1(3[0-9]|5[0-35-9]|8[025-9])\\d{8}$", "^1(34[0-8]|(3[5-9]|5[017-9]|8[278])\\d)\\d{7}$",
    "^1(3[0-2]|5[256]|8[56])\\d{8}$",       "^1((33|53|8[09])[0-9]|349)\\d{7}$",
    "^0(10|2[0-5789]|\\d{3})\\d{7,8}$",
};
const char* const URLEncode::kEmailPattern = "(?:[a-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\\.[a-z0-9!#$%&'*+/"
                                             "=?^_`{|}~-]+)*|\"(?:[\\x01-\\x08\\x0b\\x0c\\x0e-\\x1f"
                                             "\\x21\\x23-\\x5b\\x5d-\\x7f]|\\\\[\\x01-\\x09\\x0b\\x0c\\x0e-"
                                             "\\x7f])*\")@(?:(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?"
                                             "\\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?|\\[(?:(?:25[0-5]|2[0-4][0-"
                                             "9]|[01]?[0-9][0-9]?)\\.){3}(?:25[0-5]|2[0-4]"
                                             "[0-9]|[01]?[0-9][0-9]?|[a-z0-9-]*[a-z0-9]:(?:[\\x01-"
                                             "\\x08\\x0b\\x0c\\x0e-\\x1f\\x21-\\x5a\\x53-\\x7f]|\\\\["
                                             "\\x01-\\x09\\x0b\\x0c\\x0e-\\x7f])+)\\])";
const char* const URLEncode::kURLPattern = "[a-zA-z]+://[^\\s]*";
// The two lookaheads scan from the start without consuming text, so the digit and the letter may
// come in either order; the last part then bounds the length. "abc123" matches, "abcdef" fails for
// want of a digit.
const char* const URLEncode::kWeakPasswordPattern = "^(?=.*\\d.*)(?=.*[a-zA-Z].*).{6,20}$";

namespace {

const char kSdkBundleName[] = "PyxSDK";

bool isUnreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_';
}

std::string percentEncode(const std::string& bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        // The range test comes first so that no locale can make isalnum pass a byte of a
        // multi-byte character. A space becomes "%20", and "~" is escaped as well.
        if (c < 0x80 && isUnreserved(c)) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

icu::UnicodeString unicodeOf(const std::string& text) {
    return icu::UnicodeString::fromUTF8(text);
}

std::string utf8Of(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

template <typename Keep> std::string trimmed(const std::string& text, Keep isTrimmed) {
    const icu::UnicodeString unicode = unicodeOf(text);
    int32_t start = 0;
    int32_t end = unicode.length();
    // Both ends move by whole code points, so a surrogate pair is never split. When everything is
    // trimmed, start reaches end and the result is empty.
    while (start < end && isTrimmed(unicode.char32At(start)))
        start = unicode.moveIndex32(start, 1);
    while (end > start) {
        const int32_t previous = unicode.moveIndex32(end, -1);
        if (!isTrimmed(unicode.char32At(previous)))
            break;
        end = previous;
    }
    // The temporary substring only borrows the buffer of `unicode`, so it is turned into UTF-8
    // here, while that string still lives.
    return utf8Of(unicode.tempSubStringBetween(start, end));
}

bool isSpaceOrTab(UChar32 c) {
    // A tab is a control character and not in the space separator category, hence its own test.
    // The category also covers the no-break space and the ideographic space U+3000.
    return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR;
}

bool isSpaceOrLineBreak(UChar32 c) {
    return isSpaceOrTab(c) || (c >= 0x0a && c <= 0x0d) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

double secondsSince1970() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string formatted(const char* format, double value) {
    // The format must hold exactly one conversion for a double; output beyond 63 characters would
    // be cut.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

} // namespace

std::string URLEncode::stringFromBytes(const unsigned char* bytes, int length) {
    std::string out;
    for (int i = 0; i < length; ++i) {
        // Two digits and the terminating zero.
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
        out += hex;
    }
    return out;
}

std::string URLEncode::md5String(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr) != 1)
        return std::string();
    // MD5 gives 16 bytes, so the sign has 32 characters. A failed digest returned an empty string
    // above.
    return stringFromBytes(digest, int(size));
}

std::string URLEncode::URLEncodedString(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("gb18030", &status);
    if (U_FAILURE(status))
        return std::string();
    const icu::UnicodeString unicode = unicodeOf(text);
    // GB 18030 needs at most four bytes for a UTF-16 unit, so the buffer cannot be too small; the
    // extra four keep it from being empty for an empty text.
    std::vector<char> bytes(size_t(unicode.length()) * 4 + 4);
    const int32_t size = unicode.extract(bytes.data(), int32_t(bytes.size()), converter, status);
    // Closed before the status is looked at, so the converter is released on the failure path too.
    ucnv_close(converter);
    if (U_FAILURE(status))
        return std::string();
    return percentEncode(std::string(bytes.data(), size_t(size)));
}

bool URLEncode::isEmptyOrWhitespace(const std::string& text) {
    return trimmedWhitespaceString(text).empty();
}

std::string URLEncode::trimmedWhitespaceString(const std::string& text) {
    return trimmed(text, isSpaceOrTab);
}

std::string URLEncode::trimmedWhitespaceAndNewlineString(const std::string& text) {
    return trimmed(text, isSpaceOrLineBreak);
}

bool URLEncode::matches(const std::string& pattern, const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    const bool matched = icu::RegexPattern::matches(unicodeOf(pattern), unicodeOf(text), where, status);
    // A pattern that does not compile counts as no match; the caller gets no separate error.
    return U_SUCCESS(status) && matched;
}

bool URLEncode::isTelephone(const std::string& text) {
    for (const char* pattern : kTelephonePatterns)
        if (matches(pattern, text))
            return true;
    return false;
}

bool URLEncode::isEmail(const std::string& text) {
    // The pattern lists only lower-case letters, so the address is lowered before it is matched.
    icu::UnicodeString lower = unicodeOf(text);
    lower.toLower();
    return matches(kEmailPattern, utf8Of(lower));
}

bool URLEncode::isWeakPswd(const std::string& text) {
    return matches(kWeakPasswordPattern, text);
}

bool URLEncode::isURL(const std::string& text) {
    return matches(kURLPattern, text);
}

bool URLEncode::isSignWithUserName(const std::string& sign, const std::string& userName,
                                   const std::string& appkey, const std::string& sinceTime) {
    // The order and names of the parts belong to the sign. The comparison is exact, so a sign in
    // upper-case hexadecimal does not match.
    return sign == md5String("username=" + userName + "&appkey=" + appkey + "&logintime=" + sinceTime);
}

std::string URLEncode::getWebViewURLArgument() {
    ShareVale& store = ShareVale::sharedInstance();
    // An absent value becomes the text "(null)" in both the sign and the query, which keeps the
    // two in agreement.
    const std::string user = store.userName().value_or("(null)");
    const std::string game = store.gameID().value_or("(null)");
    const std::string sid = store.sid().value_or("(null)");
    // Taken once: the query must carry the same second that the sign was computed over.
    const std::string time = formatted("%.0f", secondsSince1970());
    const std::string sign =
        md5String("username=" + user + "&appkey=" + SdkKeys::webSignKey() + "&logintime=" + time);
    return "?gid=" + percentEncode(game) + "&gameid=" + percentEncode(game) + "&sid=" + percentEncode(sid) +
           "&username=" + percentEncode(user) + "&logintime=" + time + "&sign=" + sign + "&device=ios";
}

std::string URLEncode::getBundlePath() {
    const std::string main = host::Bundle::mainPath();
    const std::string sdk = main + "/" + kSdkBundleName + ".bundle";
    struct stat info {};
    // A plain file of that name does not count; only a folder is taken as the SDK bundle.
    return ::stat(sdk.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? sdk : main;
}

std::string URLEncode::getImagePath(const std::string& name) {
    const std::string sdk = host::Bundle::mainPath() + "/" + kSdkBundleName + ".bundle";
    struct stat info {};
    if (::stat(sdk.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return name;
    // Relative to the main bundle, unlike getBundlePath, which answers a full path.
    return std::string(kSdkBundleName) + ".bundle/" + name;
}

std::string URLEncode::getOrderNumber() {
    // Seeded once, at the first call, then shared by later calls without a lock, so calls must not
    // overlap.
    static std::mt19937 random{std::random_device{}()};
    const uint32_t r = uint32_t(random());
    // The unsigned sum may wrap, which is well defined. The tail is not padded: r = 12345 gives
    // 3345, while r = 9000 gives a single 0, so the length of an order number varies.
    const uint32_t tail = uint32_t(r + 1000u) % 10000u;
    return formatted("%.f", secondsSince1970() * 1000.0) + std::to_string(tail);
}

bool URLEncode::isNumber(const std::optional<std::string>& text) {
    if (!text || text->empty())
        return false;
    // Characters are judged singly, so a sign, a space or an exponent makes the answer false.
    for (char c : *text)
        if (!(c >= '0' && c <= '9') && c != '.')
            return false;
    return true;
}

std::string URLEncode::getNowTimeTimestamp() {
    return formatted("%0.f", secondsSince1970());
}

double URLEncode::getHeightWithText(const std::optional<std::string>& text, double width, double fontSize) {
    const std::string shown = text && !text->empty() ? *text : std::string("无");
    const host::Font font = host::Font::system(fontSize > 0 ? fontSize : 13.0);
    const double height =
        host::TextLayout::heightForWidth(host::AttributedText(shown), font, width < 0 ? 0 : width);
    // Narrowing to float first drops tiny excesses of the double: 20.00000001 becomes 20 and stays
    // 20 instead of growing to 21.
    return double(std::ceil(float(height)));
}

host::AttributedText URLEncode::getPriceAttribute(const std::string& text, const host::Font& firstFont) {
    host::AttributedText attributed(text);
    // An empty text has no first character to style and is returned as it is.
    if (attributed.length() > 0)
        attributed.setFont(0, 1, firstFont);
    return attributed;
}

} // namespace sdk
