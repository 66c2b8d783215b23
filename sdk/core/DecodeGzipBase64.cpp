/*
 * Builds request bodies and reads replies as a chain of steps, each handing a plain byte string to
 * the next. Decoding undoes the encoding from the outside in: gunzip, drop the frame, subtract the
 * key table, decode the Base64, parse. The first step that fails ends the call with an absent
 * result, so callers learn that it failed but not where. Both directions must use the same table,
 * because the numbers carry no hint of which one was added.
 */
#include "sdk/core/DecodeGzipBase64.h"

#include "sdk/core/GzipUtility.h"
#include "sdk/core/SdkKeys.h"

#include "host/device/SystemLog.h"
#include "host/text/Base64Digit.h"

#include <unicode/unistr.h>

#include <cstdint>

namespace sdk {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Lets a caller pass an empty or unsuitable table and still get a usable one. The shifting steps
// index up to position 63 without checking, so a table must pass here before it reaches them.
std::string tableOrDefault(const std::string& table) {
    return SdkKeys::isKeyTable(table) ? table : SdkKeys::codecKeyTable();
}

// Walks the text one character at a time: the lead byte gives the number of continuation bytes,
// and the code point is built six bits at a time. For example, E2 82 AC starts at 2, becomes 0x82
// and ends as 0x20AC.
bool validUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xe0) == 0xc0) {
            extra = 1;
            code = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2;
            code = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused here, before the loop below reads
        // past it.
        if (i + extra >= text.size())
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3f);
        }
        // Refuses code points written longer than needed (C0 80 would give 0), surrogate halves,
        // and values above 0x10FFFF, which the lead byte test alone lets through.
        if ((extra == 1 && code < 0x80) || (extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000) ||
            code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}

// Returns a fresh value on failure, so nothing the parser may have filled in before the error
// reaches the caller.
JsonValue parseLogged(const std::string& bytes) {
    JsonValue value;
    std::string reason;
    if (!JsonValue::parse(bytes, value, &reason)) {
        host::SystemLog::write(("JSON序列化失败----" + reason).c_str());
        return JsonValue();
    }
    return value;
}

} // namespace

std::string DecodeGzipBase64::base64Lines(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() / 3 * 4 + bytes.size() / 48 * 2 + 8);
    size_t column = 0;
    // The break is written just before a 65th character, so the text does not end with one: 48
    // bytes give 64 characters, while 49 give 64, a break and 4 more, 70 in all.
    auto put = [&](char c) {
        if (column == 64) {
            out += "\r\n";
            column = 0;
        }
        out += c;
        ++column;
    };
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t n = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) |
                           uint32_t(uint8_t(bytes[i + 2]));
        put(kAlphabet[(n >> 18) & 63]);
        put(kAlphabet[(n >> 12) & 63]);
        put(kAlphabet[(n >> 6) & 63]);
        put(kAlphabet[n & 63]);
    }
    // One or two bytes left over are padded with zero bits and "=". The single byte "M" (0x4D)
    // gives the indexes 19 and 16, hence "TQ==".
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2)
            n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        put(kAlphabet[(n >> 18) & 63]);
        put(kAlphabet[(n >> 12) & 63]);
        put(rest == 2 ? kAlphabet[(n >> 6) & 63] : '=');
        put('=');
    }
    return out;
}

// Accepts whole groups of four only, with "=" allowed in the last two places of the last group.
// Empty text succeeds with empty output. After a false result, out may hold the groups decoded so
// far and must not be used.
bool DecodeGzipBase64::strictBase64Decode(const std::string& text, std::string& out) {
    out.clear();
    if (text.size() % 4 != 0)
        return false;
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int values[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + size_t(k)];
            if (c == '=' && last && k >= 2) {
                values[k] = 0;
                ++padding;
                continue;
            }
            if (padding > 0)
                return false; // data after padding
            values[k] = host::base64DigitValue(static_cast<unsigned char>(c));
            if (values[k] < 0)
                return false;
        }
        const uint32_t n = (uint32_t(values[0]) << 18) | (uint32_t(values[1]) << 12) |
                           (uint32_t(values[2]) << 6) | uint32_t(values[3]);
        // Each "=" takes one byte off the group: "TQ==" yields just the "M", since the other two
        // bytes are only fill.
        out += char((n >> 16) & 0xff);
        if (padding < 2)
            out += char((n >> 8) & 0xff);
        if (padding < 1)
            out += char(n & 0xff);
    }
    return true;
}

// The table repeats every 64 characters and the position counts line break characters too. With
// "A" (65) at the table's start, a leading "e" (101) is written as 166. The table must hold at
// least 64 characters.
std::string DecodeGzipBase64::scramble(const std::string& base64, const std::string& table) {
    std::string out;
    for (size_t i = 0; i < base64.size(); ++i) {
        if (i > 0)
            out += '_';
        out += std::to_string(int(uint8_t(base64[i])) + int(uint8_t(table[i % 64])));
    }
    return out;
}

// Cuts off the first and last character without checking which they are, then subtracts the table
// from each number. "x166_167y" leaves "166_167", and with "A" first in the table, 166 becomes "e"
// again.
bool DecodeGzipBase64::unscramble(const std::string& framed, const std::string& table, std::string& out) {
    out.clear();
    // The frame characters are dropped whole, whatever their UTF-8 length.
    size_t first = 1;
    while (first < framed.size() && (uint8_t(framed[first]) & 0xc0) == 0x80)
        ++first;
    // Steps back over continuation bytes so that last - 1 is the lead byte of the final character,
    // where the body ends. Text of fewer than two characters is refused below.
    size_t last = framed.size();
    while (last > 0 && (uint8_t(framed[last - 1]) & 0xc0) == 0x80)
        --last;
    if (last == 0 || last <= first)
        return false;
    const std::string body = framed.substr(first, last - 1 - first);
    size_t index = 0;
    size_t start = 0;
    for (;;) {
        const size_t end = body.find('_', start);
        const std::string part =
            body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const int64_t value = int64_t(readInt32(part)) - int64_t(uint8_t(table[index % 64]));
        // The double remainder wraps the difference into 0 to 65535 even when it is negative: -5
        // becomes 65531, which the next check refuses.
        const uint32_t unit = uint32_t(((value % 65536) + 65536) % 65536);
        if (unit > 0x7f)
            return false; // outside the Base64 alphabet in any case
        out += char(unit);
        ++index;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

// A character outside the basic plane takes two units and so gives two entries, which keeps the
// entry count equal to the UTF-16 length.
std::vector<std::string> DecodeGzipBase64::getArrayFromStr(const std::string& text) {
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    std::vector<std::string> out;
    out.reserve(size_t(unicode.length()));
    for (int32_t i = 0; i < unicode.length(); ++i) {
        // A lone half of a surrogate pair has no UTF-8 form of its own.
        std::string unit;
        icu::UnicodeString(unicode.charAt(i)).toUTF8String(unit);
        out.push_back(unit);
    }
    return out;
}

std::vector<std::string> DecodeGzipBase64::getArray() {
    return getArrayFromStr(SdkKeys::codecKeyTable());
}

// The JSON text is checked before encoding because decodingJSON refuses decoded bytes that are not
// UTF-8.
std::optional<std::string> DecodeGzipBase64::codingJSON(const JsonValue& dictionary,
                                                        const std::string& table) {
    const std::string json = dictionary.toJson();
    if (!validUtf8(json)) {
        host::SystemLog::write("JSON序列化失败----text that is not UTF-8");
        return std::nullopt;
    }
    const std::string base64 = base64Lines(json);
    return GzipUtility::gzipData("x" + scramble(base64, tableOrDefault(table)) + "y");
}

// UTF-8 is checked twice, on the unzipped number text and again on the decoded bytes. The empty
// test is needed because uncompressZippedData hands empty input back as a success.
JsonValue DecodeGzipBase64::decodingJSON(const std::optional<std::string>& data, const std::string& table) {
    const std::optional<std::string> text = GzipUtility::uncompressZippedData(data);
    if (!text || text->empty() || !validUtf8(*text))
        return JsonValue();
    std::string base64;
    if (!unscramble(*text, tableOrDefault(table), base64))
        return JsonValue();
    std::string bytes;
    if (!strictBase64Decode(base64, bytes) || !validUtf8(bytes))
        return JsonValue();
    return parseLogged(bytes);
}

JsonValue DecodeGzipBase64::dov_decodingJSON(const std::optional<std::string>& data) {
    const std::optional<std::string> bytes = GzipUtility::uncompressZippedData(data);
    if (!bytes)
        return JsonValue();
    return parseLogged(*bytes);
}

} // namespace sdk
