#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sdk/kits/JsonValue.h"

namespace sdk {

// The account server's body codec: compact JSON, Base64 in 64-column lines, each
// character shifted by the key table and written as a decimal number, the numbers joined
// by "_" and framed by "x" and "y", all gzip-compressed. Absent answers a failure.
class DecodeGzipBase64 {
public:
    // Encodes with the given 64-character table (the SDK's table when empty).
    static std::optional<std::string> codingJSON(const JsonValue& dictionary, const std::string& table = "");
    // The decoded object or array of a codec reply.
    static JsonValue decodingJSON(const std::optional<std::string>& data, const std::string& table = "");
    // Decompression and JSON only, no unscrambling.
    static JsonValue dov_decodingJSON(const std::optional<std::string>& data);
    // One entry per UTF-16 code unit, in order.
    static std::vector<std::string> getArrayFromStr(const std::string& text);
    // The SDK's key table.
    static std::vector<std::string> getArray();

    // The steps, for the tests and the tools.
    static std::string base64Lines(const std::string& bytes);
    static bool strictBase64Decode(const std::string& text, std::string& out);
    static std::string scramble(const std::string& base64, const std::string& table);
    // The unscrambled text's UTF-16 code units; false when one is outside ASCII.
    static bool unscramble(const std::string& framed, const std::string& table, std::string& out);
};

} // namespace sdk
