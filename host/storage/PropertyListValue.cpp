#include "host/storage/PropertyListValue.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace host {

namespace {

const std::string kEmptyString;
const PropertyListValue::Bytes kEmptyBytes;
const PropertyListValue::Array kEmptyArray;
const PropertyListValue::Dictionary kEmptyDictionary;

// Saturating conversions: a huge or NaN real must not become undefined behaviour.
int64_t saturateToInt64(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

uint64_t saturateToUInt64(double value) {
    if (std::isnan(value) || value <= 0.0)
        return 0;
    if (value >= 18446744073709551616.0)
        return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(value);
}

} // namespace

PropertyListValue::PropertyListValue(bool value) : kind_(Kind::Boolean) {
    number_.boolean = value;
}
PropertyListValue::PropertyListValue(int value) : kind_(Kind::Integer) {
    number_.integer = value;
}
PropertyListValue::PropertyListValue(int64_t value) : kind_(Kind::Integer) {
    number_.integer = value;
}
PropertyListValue::PropertyListValue(float value) : kind_(Kind::Float) {
    number_.real = value;
}
PropertyListValue::PropertyListValue(double value) : kind_(Kind::Double) {
    number_.real = value;
}
PropertyListValue::PropertyListValue(const char* text) : kind_(Kind::String), text_(text ? text : "") {}
PropertyListValue::PropertyListValue(std::string text) : kind_(Kind::String), text_(std::move(text)) {}
PropertyListValue::PropertyListValue(Bytes data) : kind_(Kind::Data), data_(std::move(data)) {}
PropertyListValue::PropertyListValue(Array items) : kind_(Kind::Array), items_(std::move(items)) {}
PropertyListValue::PropertyListValue(Dictionary entries)
    : kind_(Kind::Dictionary), entries_(std::move(entries)) {}

PropertyListValue PropertyListValue::unsignedInteger(uint64_t value) {
    PropertyListValue result;
    result.kind_ = Kind::Integer;
    std::memcpy(&result.number_.integer, &value, sizeof value);
    result.unsignedLarge_ = value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    return result;
}

PropertyListValue PropertyListValue::date(double secondsSinceReferenceDate) {
    PropertyListValue result;
    result.kind_ = Kind::Date;
    result.number_.real = secondsSinceReferenceDate;
    return result;
}

bool PropertyListValue::isNumber() const {
    return kind_ == Kind::Boolean || kind_ == Kind::Integer || kind_ == Kind::Float || kind_ == Kind::Double;
}

bool PropertyListValue::toBool() const {
    switch (kind_) {
    case Kind::Boolean:
        return number_.boolean;
    case Kind::Integer:
        return number_.integer != 0;
    case Kind::Float:
    case Kind::Double:
        return number_.real != 0.0;
    default:
        return false;
    }
}

int64_t PropertyListValue::toInt64() const {
    switch (kind_) {
    case Kind::Boolean:
        return number_.boolean ? 1 : 0;
    case Kind::Integer:
        return unsignedLarge_ ? std::numeric_limits<int64_t>::max() : number_.integer;
    case Kind::Float:
    case Kind::Double:
        return saturateToInt64(number_.real);
    default:
        return 0;
    }
}

uint64_t PropertyListValue::toUInt64() const {
    switch (kind_) {
    case Kind::Boolean:
        return number_.boolean ? 1 : 0;
    case Kind::Integer:
        if (unsignedLarge_) {
            uint64_t value;
            std::memcpy(&value, &number_.integer, sizeof value);
            return value;
        }
        return number_.integer < 0 ? 0 : static_cast<uint64_t>(number_.integer);
    case Kind::Float:
    case Kind::Double:
        return saturateToUInt64(number_.real);
    default:
        return 0;
    }
}

double PropertyListValue::toDouble() const {
    switch (kind_) {
    case Kind::Boolean:
        return number_.boolean ? 1.0 : 0.0;
    case Kind::Integer:
        return unsignedLarge_ ? static_cast<double>(toUInt64()) : static_cast<double>(number_.integer);
    case Kind::Float:
    case Kind::Double:
        return number_.real;
    default:
        return 0.0;
    }
}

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
    switch (kind_) {
    case Kind::String:
        return text_;
    case Kind::Boolean:
        return number_.boolean ? "1" : "0";
    case Kind::Integer:
        return unsignedLarge_ ? std::to_string(toUInt64()) : std::to_string(number_.integer);
    case Kind::Float:
    case Kind::Double: {
        if (std::isnan(number_.real))
            return "nan";
        if (std::isinf(number_.real))
            return number_.real > 0 ? "inf" : "-inf";
        auto result = kind_ == Kind::Float
                          ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(number_.real))
                          : std::to_chars(buffer, buffer + sizeof buffer, number_.real);
        return std::string(buffer, result.ptr);
    }
    default:
        return "";
    }
}

const std::string& PropertyListValue::string() const {
    return kind_ == Kind::String ? text_ : kEmptyString;
}
const PropertyListValue::Bytes& PropertyListValue::data() const {
    return kind_ == Kind::Data ? data_ : kEmptyBytes;
}
const PropertyListValue::Array& PropertyListValue::array() const {
    return kind_ == Kind::Array ? items_ : kEmptyArray;
}
const PropertyListValue::Dictionary& PropertyListValue::dictionary() const {
    return kind_ == Kind::Dictionary ? entries_ : kEmptyDictionary;
}

PropertyListValue::Array& PropertyListValue::array() {
    if (kind_ != Kind::Array)
        *this = PropertyListValue(Array());
    return items_;
}

PropertyListValue::Dictionary& PropertyListValue::dictionary() {
    if (kind_ != Kind::Dictionary)
        *this = PropertyListValue(Dictionary());
    return entries_;
}

const PropertyListValue* PropertyListValue::find(const std::string& key) const {
    if (kind_ != Kind::Dictionary)
        return nullptr;
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

bool PropertyListValue::operator==(const PropertyListValue& other) const {
    if (kind_ != other.kind_)
        return false;
    switch (kind_) {
    case Kind::Null:
        return true;
    case Kind::Boolean:
        return number_.boolean == other.number_.boolean;
    case Kind::Integer:
        return number_.integer == other.number_.integer && unsignedLarge_ == other.unsignedLarge_;
    case Kind::Float:
    case Kind::Double:
    case Kind::Date:
        // Bitwise, so that NaN equals NaN and a value read back compares equal to itself.
        return std::memcmp(&number_.real, &other.number_.real, sizeof(double)) == 0 ||
               number_.real == other.number_.real;
    case Kind::String:
        return text_ == other.text_;
    case Kind::Data:
        return data_ == other.data_;
    case Kind::Array:
        return items_ == other.items_;
    case Kind::Dictionary:
        return entries_ == other.entries_;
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
    }
    return "unknown";
}

} // namespace host
