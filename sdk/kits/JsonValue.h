#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sdk {

// A JSON value as the account server sends it, numbers and texts kept apart, plus the
// absent value that a missing key reads as. Objects keep their keys in the order given.
class JsonValue {
public:
    enum class Kind { Absent, Null, Bool, Integer, Real, Text, Array, Object };
    using Array = std::vector<JsonValue>;
    using Object = std::vector<std::pair<std::string, JsonValue>>;

    JsonValue() = default;
    static JsonValue null();
    JsonValue(bool value);
    JsonValue(int value);
    JsonValue(int64_t value);
    JsonValue(double value);
    JsonValue(const char* text);
    JsonValue(std::string text);
    JsonValue(Array items);
    JsonValue(Object entries);

    Kind kind() const { return _kind; }
    bool isPresent() const { return _kind != Kind::Absent; }
    bool isObject() const { return _kind == Kind::Object; }
    bool isArray() const { return _kind == Kind::Array; }
    bool isText() const { return _kind == Kind::Text; }
    bool isNumber() const { return _kind == Kind::Integer || _kind == Kind::Real; }

    const std::string& text() const { return _text; } // empty unless a text
    int64_t integer() const { return _kind == Kind::Real ? int64_t(_real) : _integer; }
    double real() const { return _kind == Kind::Integer ? double(_integer) : _real; }
    const Array& array() const { return _array; }
    const Object& object() const { return _object; }

    // The value under `key` of an object; the absent value otherwise.
    const JsonValue& operator[](const std::string& key) const;
    // Sets `key` of an object (an absent value removes it); turns a non-object into one.
    void set(const std::string& key, JsonValue value);
    void append(JsonValue value);

    // The text form: a text as it is, a number in decimal, a boolean as 1 or 0, absent or
    // null as "(null)".
    std::string textForm() const;
    // The text form of a text or a number, as the SDK reads reply values; none for anything else.
    std::optional<std::string> textOrNumber() const;
    // The platform's boolean reading: a number is true when not zero; a text when, after
    // leading blanks, a sign and zeros, it starts with Y, y, T, t or 1-9.
    bool boolValue() const;
    // The platform's 32-bit integer reading of a number or of a decimal text (leading
    // blanks and sign, digits up to the first other character, clamped); else 0.
    int32_t intValue() const;

    // Compact JSON. Absent members of objects are left out.
    std::string toJson() const;
    // Parses a whole JSON text whose top level is an object or an array.
    static bool parse(const std::string& bytes, JsonValue& out, std::string* reason = nullptr);

    bool operator==(const JsonValue& other) const;
    bool operator!=(const JsonValue& other) const { return !(*this == other); }

private:
    Kind _kind = Kind::Absent;
    bool _bool = false;
    int64_t _integer = 0;
    double _real = 0.0;
    std::string _text;
    Array _array;
    Object _object;
};

// The 32-bit integer reading of a decimal text, as JsonValue::intValue reads texts.
int32_t readInt32(const std::string& text);

} // namespace sdk
