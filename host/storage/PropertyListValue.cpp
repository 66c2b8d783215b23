/*
 * Implements a value that holds one of the property-list kinds, with its constructors,
 * conversions, accessors and comparison. _kind decides which member carries the content: numbers,
 * dates and UIDs sit in _number, and the other kinds have a member each. Conversions do not fail:
 * a kind that does not convert gives zero, false or empty text, and numbers out of range are
 * clamped. The const accessors leave the value alone, while the non-const array and dictionary
 * change its kind when needed.
 */
#include "host/storage/PropertyListValue.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace host {

namespace {

// Const accessors return references, so a value of the wrong kind needs an empty object that
// outlives the call.
const std::string kEmptyString;
const PropertyListValue::Bytes kEmptyBytes;
const PropertyListValue::Array kEmptyArray;
const PropertyListValue::Dictionary kEmptyDictionary;

// Saturating conversions: a huge or NaN real must not become undefined behaviour.
int64_t saturateToInt64(double value) {
    if (std::isnan(value))
        return 0;
    // The literal is 2^63. The largest int64_t, 2^63 - 1, has no exact double, so the limit is
    // tested with >= against the next power of two.
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

uint64_t saturateToUInt64(double value) {
    if (std::isnan(value) || value <= 0.0)
        return 0;
    // This is 2^64, the first value too large for the result type.
    if (value >= 18446744073709551616.0)
        return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(value);
}

} // namespace

PropertyListValue::PropertyListValue(bool value) : _kind(Kind::Boolean) {
    _number.boolean = value;
}
PropertyListValue::PropertyListValue(int value) : _kind(Kind::Integer) {
    _number.integer = value;
}
PropertyListValue::PropertyListValue(int64_t value) : _kind(Kind::Integer) {
    _number.integer = value;
}
// Stored widened to double, which is exact; the Float kind remembers the narrower precision for
// toText.
PropertyListValue::PropertyListValue(float value) : _kind(Kind::Float) {
    _number.real = value;
}
PropertyListValue::PropertyListValue(double value) : _kind(Kind::Double) {
    _number.real = value;
}
// A null pointer becomes an empty string, since std::string must not be built from null.
PropertyListValue::PropertyListValue(const char* text) : _kind(Kind::String), _text(text ? text : "") {}
PropertyListValue::PropertyListValue(std::string text) : _kind(Kind::String), _text(std::move(text)) {}
PropertyListValue::PropertyListValue(Bytes data) : _kind(Kind::Data), _data(std::move(data)) {}
PropertyListValue::PropertyListValue(Array items) : _kind(Kind::Array), _items(std::move(items)) {}
PropertyListValue::PropertyListValue(Dictionary entries)
    : _kind(Kind::Dictionary), _entries(std::move(entries)) {}

PropertyListValue PropertyListValue::unsignedInteger(uint64_t value) {
    PropertyListValue result;
    result._kind = Kind::Integer;
    // Keeps the 64 bits in the signed field. For 2^63 that field reads as the smallest int64_t,
    // and _unsignedLarge marks that it must not be taken as negative. For 5 the flag stays false,
    // so the result equals one made from a signed 5.
    std::memcpy(&result._number.integer, &value, sizeof value);
    result._unsignedLarge = value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    return result;
}

PropertyListValue PropertyListValue::date(double secondsSinceReferenceDate) {
    PropertyListValue result;
    result._kind = Kind::Date;
    result._number.real = secondsSinceReferenceDate;
    return result;
}

PropertyListValue PropertyListValue::uid(uint64_t index) {
    PropertyListValue result;
    result._kind = Kind::Uid;
    result._number.integer = static_cast<int64_t>(index);
    return result;
}

bool PropertyListValue::isNumber() const {
    return _kind == Kind::Boolean || _kind == Kind::Integer || _kind == Kind::Float || _kind == Kind::Double;
}

// Only numeric kinds can be true: the string "1" gives false. NaN gives true, because it compares
// unequal to zero.
bool PropertyListValue::toBool() const {
    switch (_kind) {
    case Kind::Boolean:
        return _number.boolean;
    case Kind::Integer:
        return _number.integer != 0;
    case Kind::Float:
    case Kind::Double:
        return _number.real != 0.0;
    default:
        return false;
    }
}

int64_t PropertyListValue::toInt64() const {
    switch (_kind) {
    case Kind::Boolean:
        return _number.boolean ? 1 : 0;
    case Kind::Integer:
        // A large unsigned value is clamped to the maximum; its raw field would read as negative.
        return _unsignedLarge ? std::numeric_limits<int64_t>::max() : _number.integer;
    case Kind::Float:
    case Kind::Double:
        // Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2.
        return saturateToInt64(_number.real);
    default:
        return 0;
    }
}

uint64_t PropertyListValue::toUInt64() const {
    switch (_kind) {
    case Kind::Boolean:
        return _number.boolean ? 1 : 0;
    case Kind::Integer:
        if (_unsignedLarge) {
            uint64_t value;
            std::memcpy(&value, &_number.integer, sizeof value);
            return value;
        }
        // Negative integers are clamped to 0 instead of wrapping to a huge number, in line with
        // saturateToUInt64.
        return _number.integer < 0 ? 0 : static_cast<uint64_t>(_number.integer);
    case Kind::Float:
    case Kind::Double:
        return saturateToUInt64(_number.real);
    default:
        return 0;
    }
}

double PropertyListValue::toDouble() const {
    switch (_kind) {
    case Kind::Boolean:
        return _number.boolean ? 1.0 : 0.0;
    case Kind::Integer:
        // Integers beyond 2^53 may be rounded, as a double cannot hold each of them exactly.
        return _unsignedLarge ? static_cast<double>(toUInt64()) : static_cast<double>(_number.integer);
    case Kind::Float:
    case Kind::Double:
        return _number.real;
    default:
        return 0.0;
    }
}

// Converts through double. NaN fails both range tests and stays NaN in the final cast.
float PropertyListValue::toFloat() const {
    double value = toDouble();
    // Out-of-range narrowing is undefined; go to infinity the way the hardware would.
    if (value > FLT_MAX)
        return std::numeric_limits<float>::infinity();
    if (value < -FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

std::string PropertyListValue::toText() const {
    char buffer[64];
    switch (_kind) {
    case Kind::String:
        return _text;
    case Kind::Boolean:
        return _number.boolean ? "1" : "0";
    case Kind::Integer:
        return _unsignedLarge ? std::to_string(toUInt64()) : std::to_string(_number.integer);
    case Kind::Float:
    case Kind::Double: {
        if (std::isnan(_number.real))
            return "nan";
        if (std::isinf(_number.real))
            return _number.real > 0 ? "inf" : "-inf";
        // to_chars writes the shortest digits that read back as the same number. Casting a Float
        // back to float first gives "0.1" for 0.1f, where the widened double would give
        // 0.10000000149011612. It adds no terminating NUL, hence the end pointer in the return.
        auto result = _kind == Kind::Float
                          ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(_number.real))
                          : std::to_chars(buffer, buffer + sizeof buffer, _number.real);
        return std::string(buffer, result.ptr);
    }
    default:
        return "";
    }
}

const std::string& PropertyListValue::string() const {
    return _kind == Kind::String ? _text : kEmptyString;
}
const PropertyListValue::Bytes& PropertyListValue::data() const {
    return _kind == Kind::Data ? _data : kEmptyBytes;
}
const PropertyListValue::Array& PropertyListValue::array() const {
    return _kind == Kind::Array ? _items : kEmptyArray;
}
const PropertyListValue::Dictionary& PropertyListValue::dictionary() const {
    return _kind == Kind::Dictionary ? _entries : kEmptyDictionary;
}

// Calling this on a value of another kind discards its content and leaves an empty array, so it
// can start a fresh array on a null value. Use the const overload just to look.
PropertyListValue::Array& PropertyListValue::array() {
    if (_kind != Kind::Array)
        *this = PropertyListValue(Array());
    return _items;
}

PropertyListValue::Dictionary& PropertyListValue::dictionary() {
    if (_kind != Kind::Dictionary)
        *this = PropertyListValue(Dictionary());
    return _entries;
}

// Null means either a missing key or a value that is not a dictionary. The pointer leads into this
// value's own entries, so it must not be used after the entry or the value is gone.
const PropertyListValue* PropertyListValue::find(const std::string& key) const {
    if (_kind != Kind::Dictionary)
        return nullptr;
    auto it = _entries.find(key);
    return it == _entries.end() ? nullptr : &it->second;
}

bool PropertyListValue::operator==(const PropertyListValue& other) const {
    // Kinds are not converted for comparison: integer 1, double 1.0 and boolean true all differ.
    if (_kind != other._kind)
        return false;
    switch (_kind) {
    case Kind::Null:
        return true;
    case Kind::Boolean:
        return _number.boolean == other._number.boolean;
    case Kind::Integer:
        // The flag matters because 2^64 - 1 and -1 have the same stored bits.
        return _number.integer == other._number.integer && _unsignedLarge == other._unsignedLarge;
    case Kind::Uid:
        return _number.integer == other._number.integer;
    case Kind::Float:
    case Kind::Double:
    case Kind::Date:
        // Bitwise, so that NaN equals NaN and a value read back compares equal to itself.
        return std::memcmp(&_number.real, &other._number.real, sizeof(double)) == 0 ||
               _number.real == other._number.real;
    case Kind::String:
        return _text == other._text;
    case Kind::Data:
        return _data == other._data;
    case Kind::Array:
        return _items == other._items;
    case Kind::Dictionary:
        return _entries == other._entries;
    }
    return false;
}

const char* PropertyListValue::kindName(Kind kind) {
    switch (kind) {
    case Kind::Null:
        return "null";
    case Kind::Boolean:
        return "boolean";
    case Kind::Integer:
        return "integer";
    case Kind::Float:
        return "float";
    case Kind::Double:
        return "double";
    case Kind::String:
        return "string";
    case Kind::Data:
        return "data";
    case Kind::Date:
        return "date";
    case Kind::Array:
        return "array";
    case Kind::Dictionary:
        return "dictionary";
    case Kind::Uid:
        return "uid";
    }
    return "unknown";
}

} // namespace host
