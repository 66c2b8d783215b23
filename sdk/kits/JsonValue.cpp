/*
 * Turns JSON text into a tree of values and back, and reads single values with fallbacks instead
 * of errors. parse() drives RapidJSON's event reader into TreeBuilder, which stacks the containers
 * still open and ends with one finished root; toJson() walks such a tree through writeValue().
 * Objects are vectors of pairs, so a lookup or a set() scans the keys in order. Lookups that miss
 * share one static absent value, which set() takes as a removal.
 */
#include "sdk/kits/JsonValue.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>

#include <locale.h>
#include <stdlib.h>

#include "host/text/CNumericLocale.h"

namespace sdk {

namespace {

// Static because operator[] returns a reference: a miss must refer to something that outlives the
// call, and a chain such as v["a"]["b"] then reads as absent at any missing step.
const JsonValue& absentValue() {
    static const JsonValue value;
    return value;
}

// The reader validates the bytes of the text but writes an escaped lone low surrogate (a
// "u" escape of DC00 to DFFF) as the three bytes of the surrogate itself, which is not
// UTF-8: such a text could be neither shown nor sent back. Each becomes U+FFFD.
std::string textOf(const char* bytes, size_t length) {
    std::string text(bytes, length);
    for (size_t i = 0; i + 2 < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const auto next = static_cast<unsigned char>(text[i + 1]);
        // ED also leads the ordinary characters U+D000 to U+D7FF, whose second byte stays below
        // A0, so the second byte decides. The replacement is three bytes as well, so the length
        // and the loop's positions hold.
        if (lead == 0xED && next >= 0xA0 && next <= 0xBF)
            text.replace(i, 3, "\xEF\xBF\xBD");
    }
    return text;
}

// Replies nest a level or two; a deeper text is hostile, and what reads a value (the writer,
// the comparison, the destructor) goes down its levels recursively.
const size_t kMaxDepth = 256;

// Numbers arrive as their text and are read here: the reader's own conversion misses the
// nearest double for some long mantissas and exponents (3e25 read one unit off), so a reply
// written back would change. An integer that fits 64 bits stays one; anything else is the
// nearest double, and a number beyond the doubles is refused as the reader would.
class TreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TreeBuilder> {
public:
    bool Null() { return add(JsonValue::null()); }
    bool Bool(bool value) { return add(JsonValue(value)); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        int64_t integer = 0;
        const auto read = std::from_chars(text, text + length, integer);
        // Both tests are needed: "1.5" reads as 1 but stops at the point, and 9223372036854775808
        // is all digits but out of range. Each goes on to the double reading.
        if (read.ec == std::errc() && read.ptr == text + length)
            return add(JsonValue(integer));
        // Without the C locale (it could not be made) no decimal point is certain: refused.
        const locale_t locale = host::cNumericLocale();
        if (locale == locale_t(0))
            return false;
        // strtod_l needs a terminated string, and the reader gives a pointer and a length.
        const std::string copy(text, length);
        errno = 0;
        const double real = strtod_l(copy.c_str(), nullptr, locale);
        // ERANGE also reports numbers too small for a double; those are kept as the tiny value or
        // zero that strtod_l returns. Just the infinite result is refused.
        if (errno == ERANGE && std::isinf(real)) {
            numberTooBig = true;
            return false;
        }
        return add(JsonValue(real));
    }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        return add(JsonValue(textOf(text, length)));
    }
    bool StartObject() { return open(JsonValue(JsonValue::Object())); }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        // Held until the member's value is complete, which for a nested container is many events
        // later.
        _keys.back() = textOf(text, length);
        return true;
    }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(JsonValue(JsonValue::Array())); }
    bool EndArray(rapidjson::SizeType) { return close(); }

    JsonValue result;
    bool numberTooBig = false;
    bool tooDeep = false;

private:
    // Returning false makes the reader stop with a general termination error, so the flag tells
    // parse() the real cause. 256 containers may be open at once; opening the next one fails.
    bool open(JsonValue container) {
        if (_open.size() == kMaxDepth) {
            tooDeep = true;
            return false;
        }
        _open.push_back(std::move(container));
        // One key slot for each open container, arrays included, keeps the two stacks in step, so
        // that _keys.back() belongs to _open.back().
        _keys.emplace_back();
        return true;
    }
    // The finished container must leave the stack before add() runs, or it would be added to
    // itself. For {"a":[1]} the array is popped with its unused key slot, the object is on top
    // again with "a" as its key, and the array is set there.
    bool close() {
        JsonValue done = std::move(_open.back());
        _open.pop_back();
        _keys.pop_back();
        return add(std::move(done));
    }
    // Puts a finished value into the innermost open container, or makes it the result when none is
    // open. A key given twice keeps its first position and takes the last value, since set()
    // replaces.
    bool add(JsonValue value) {
        if (_open.empty())
            result = std::move(value);
        else if (_open.back().isObject())
            _open.back().set(_keys.back(), std::move(value));
        else
            _open.back().append(std::move(value));
        return true;
    }

    std::vector<JsonValue> _open;
    std::vector<std::string> _keys;
};

// Recurses once per level, so the depth of the tree is the depth of the call stack. An absent
// value in an array is written as null, which keeps the later items at their positions.
void writeValue(const JsonValue& value, rapidjson::Writer<rapidjson::StringBuffer>& writer) {
    switch (value.kind()) {
    case JsonValue::Kind::Absent:
    case JsonValue::Kind::Null:
        writer.Null();
        break;
    case JsonValue::Kind::Bool:
        writer.Bool(value.boolValue());
        break;
    case JsonValue::Kind::Integer:
        writer.Int64(value.integer());
        break;
    case JsonValue::Kind::Real:
        writer.Double(value.real());
        break;
    case JsonValue::Kind::Text:
        writer.String(value.text().data(), rapidjson::SizeType(value.text().size()));
        break;
    case JsonValue::Kind::Array:
        writer.StartArray();
        for (const JsonValue& item : value.array())
            writeValue(item, writer);
        writer.EndArray();
        break;
    case JsonValue::Kind::Object:
        writer.StartObject();
        for (const auto& entry : value.object()) {
            if (!entry.second.isPresent())
                continue;
            writer.Key(entry.first.data(), rapidjson::SizeType(entry.first.size()));
            writeValue(entry.second, writer);
        }
        writer.EndObject();
        break;
    }
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Converting a double outside the target's range to an integer is undefined in C++, so the limits
// are tested first. NaN needs its own test because it fails both comparisons. In-range fractions
// are cut towards zero: -2.9 gives -2.
int32_t clampToInt32(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

} // namespace

// Never fails: text without leading digits gives 0, and "-12abc" gives -12.
int32_t readInt32(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // The cap lies above both int32 limits, so -2147483648 is still read exactly, while a
        // digit string of any length cannot overflow the 64 bits. "9999999999" is capped at
        // 4294967296 and then clamped to 2147483647.
        if (magnitude > int64_t(1) << 32)
            magnitude = int64_t(1) << 32; // already out of range; stop growing
    }
    return clampToInt32(double(negative ? -magnitude : magnitude));
}

JsonValue JsonValue::null() {
    JsonValue value;
    value._kind = Kind::Null;
    return value;
}

JsonValue::JsonValue(bool value) : _kind(Kind::Bool), _bool(value) {}
JsonValue::JsonValue(int value) : _kind(Kind::Integer), _integer(value) {}
JsonValue::JsonValue(int64_t value) : _kind(Kind::Integer), _integer(value) {}
JsonValue::JsonValue(double value) : _kind(Kind::Real), _real(value) {}
// A null pointer leaves the value absent. Without this overload a string literal would pick the
// bool constructor, as a pointer converts to bool ahead of any conversion to std::string.
JsonValue::JsonValue(const char* text) {
    if (text != nullptr) {
        _kind = Kind::Text;
        _text = text;
    }
}
JsonValue::JsonValue(std::string text) : _kind(Kind::Text), _text(std::move(text)) {}
JsonValue::JsonValue(Array items) : _kind(Kind::Array), _array(std::move(items)) {}
JsonValue::JsonValue(Object entries) : _kind(Kind::Object), _object(std::move(entries)) {}

// The reference points into this object's own storage, so a later set() on it may leave the
// reference dangling.
const JsonValue& JsonValue::operator[](const std::string& key) const {
    if (_kind != Kind::Object)
        return absentValue();
    for (const auto& entry : _object)
        if (entry.first == key)
            return entry.second;
    return absentValue();
}

// A non-object loses its former value even when `value` is absent, and becomes an empty object.
// Replacing a member keeps its place in the order.
void JsonValue::set(const std::string& key, JsonValue value) {
    if (_kind != Kind::Object) {
        *this = JsonValue(Object());
    }
    for (auto it = _object.begin(); it != _object.end(); ++it) {
        if (it->first != key)
            continue;
        if (value.isPresent())
            it->second = std::move(value);
        else
            _object.erase(it);
        // Leaving at once matters after the erase, which makes the iterator invalid.
        return;
    }
    if (value.isPresent())
        _object.emplace_back(key, std::move(value));
}

// Drops the former value of a non-array. Unlike set(), it keeps an absent value as an item.
void JsonValue::append(JsonValue value) {
    if (_kind != Kind::Array)
        *this = JsonValue(Array());
    _array.push_back(std::move(value));
}

std::optional<std::string> JsonValue::textOrNumber() const {
    if (isText() || isNumber())
        return textForm();
    return std::nullopt;
}

std::string JsonValue::textForm() const {
    switch (_kind) {
    case Kind::Text:
        return _text;
    case Kind::Integer:
        return std::to_string(_integer);
    case Kind::Real: {
        // Whole reals lose their fraction, so 3.0 shows as "3". The bound keeps the cast within
        // int64_t and also turns away infinity, which equals its own floor.
        if (std::floor(_real) == _real && std::fabs(_real) < 1e15)
            return std::to_string(int64_t(_real));
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.Double(_real);
        return buffer.GetString();
    }
    case Kind::Bool:
        return _bool ? "1" : "0";
    case Kind::Array:
    case Kind::Object:
        return toJson();
    case Kind::Absent:
    case Kind::Null:
        break;
    }
    return "(null)";
}

bool JsonValue::boolValue() const {
    switch (_kind) {
    case Kind::Bool:
        return _bool;
    case Kind::Integer:
        return _integer != 0;
    case Kind::Real:
        return _real != 0.0;
    case Kind::Text: {
        size_t i = 0;
        while (i < _text.size() && isBlank(_text[i]))
            ++i;
        if (i < _text.size() && (_text[i] == '+' || _text[i] == '-'))
            ++i;
        // Skipping zeros lets "007" reach the 7 and read true, while "000" runs to the end and
        // reads false. "0.5" stops at the point and is false, though the number 0.5 is true.
        while (i < _text.size() && _text[i] == '0')
            ++i;
        if (i == _text.size())
            return false;
        const char c = _text[i];
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    default:
        return false;
    }
}

int32_t JsonValue::intValue() const {
    switch (_kind) {
    case Kind::Bool:
        return _bool ? 1 : 0;
    case Kind::Integer:
        // The detour through double loses digits only beyond 2^53, far outside the range clamped
        // to.
        return clampToInt32(double(_integer));
    case Kind::Real:
        return clampToInt32(_real);
    case Kind::Text:
        return readInt32(_text);
    default:
        return 0;
    }
}

std::string JsonValue::toJson() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writeValue(*this, writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// `out` is written on success alone, so a caller's earlier value survives a failed parse. `reason`
// may be null.
bool JsonValue::parse(const std::string& bytes, JsonValue& out, std::string* reason) {
    TreeBuilder builder;
    rapidjson::Reader reader;
    rapidjson::MemoryStream memory(bytes.data(), bytes.size());
    // The encoded stream steps over a UTF-8 byte order mark at the start, which the plain memory
    // stream would hand to the reader as a syntax error.
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(memory);
    // The iterative flag keeps the reader itself from recursing on nested input, and the
    // numbers-as-strings flag is what routes numbers to RawNumber(). Text after the root value is
    // an error too.
    const rapidjson::ParseResult parsed =
        reader.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag |
                     rapidjson::kParseNumbersAsStringsFlag>(stream, builder);
    // Tested before the general error, because a refusal by the builder reaches `parsed` merely as
    // a termination.
    if (builder.tooDeep) {
        if (reason)
            *reason = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }
    if (parsed.IsError()) {
        if (reason) {
            const char* what = builder.numberTooBig
                                   ? rapidjson::GetParseError_En(rapidjson::kParseErrorNumberTooBig)
                                   : rapidjson::GetParseError_En(parsed.Code());
            *reason = std::string(what) + " at offset " + std::to_string(parsed.Offset());
        }
        return false;
    }
    if (!builder.result.isObject() && !builder.result.isArray()) {
        if (reason)
            *reason = "the top level is not an object or an array";
        return false;
    }
    out = std::move(builder.result);
    return true;
}

bool JsonValue::operator==(const JsonValue& other) const {
    // Numbers compare by value across kinds, so the integer 1 equals the real 1.0. Being tested
    // before the kinds, this also means no number gets to the switch.
    if (isNumber() && other.isNumber())
        return real() == other.real();
    if (_kind != other._kind)
        return false;
    switch (_kind) {
    case Kind::Bool:
        return _bool == other._bool;
    case Kind::Text:
        return _text == other._text;
    case Kind::Array:
        return _array == other._array;
    // Order does not matter: with equal sizes, each member is looked up by key in the other
    // object, and a missing key reads as absent and so differs from a present value.
    case Kind::Object: {
        if (_object.size() != other._object.size())
            return false;
        for (const auto& entry : _object)
            if (other[entry.first] != entry.second)
                return false;
        return true;
    }
    default:
        return true;
    }
}

} // namespace sdk
