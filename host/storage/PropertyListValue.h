#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace host {

// One property-list object. The number kinds stay apart because the engine maps
// them to different value kinds: a 32-bit real (binary lists only) is not a 64-bit one.
class PropertyListValue {
public:
    enum class Kind { Null, Boolean, Integer, Float, Double, String, Data, Date, Array, Dictionary, Uid };
    using Array = std::vector<PropertyListValue>;
    using Dictionary = std::map<std::string, PropertyListValue>;
    using Bytes = std::vector<uint8_t>;

    PropertyListValue() = default; // Null: no property list can hold it, so writing one fails
    PropertyListValue(bool value);
    PropertyListValue(int value);
    PropertyListValue(int64_t value);
    PropertyListValue(float value);
    PropertyListValue(double value);
    PropertyListValue(const char* text);
    PropertyListValue(std::string text);
    PropertyListValue(Bytes data);
    PropertyListValue(Array items);
    PropertyListValue(Dictionary entries);

    // Integers from 2^63 to 2^64-1 are kept as unsigned; every other integer is signed.
    static PropertyListValue unsignedInteger(uint64_t value);
    // Seconds since 2001-01-01T00:00:00Z, the property-list reference date.
    static PropertyListValue date(double secondsSinceReferenceDate);
    // A reference into a keyed archive's object table (binary lists only).
    static PropertyListValue uid(uint64_t index);

    Kind kind() const { return _kind; }
    bool isNull() const { return _kind == Kind::Null; }
    bool isNumber() const;
    bool isUnsignedLarge() const { return _kind == Kind::Integer && _unsignedLarge; }

    // Numeric reads accept any number kind and saturate; other kinds read as 0 / false.
    bool toBool() const;
    int64_t toInt64() const;
    uint64_t toUInt64() const;
    double toDouble() const;
    float toFloat() const;

    // A string as itself, a number as its shortest decimal text (booleans "1" and "0"),
    // anything else as empty text.
    std::string toText() const;

    // Kind-specific reads; the wrong kind gives an empty object.
    const std::string& string() const;
    const Bytes& data() const;
    double dateSeconds() const { return _kind == Kind::Date ? _number.real : 0.0; }
    uint64_t uidIndex() const { return _kind == Kind::Uid ? static_cast<uint64_t>(_number.integer) : 0; }
    const Array& array() const;
    const Dictionary& dictionary() const;
    Array& array();           // turns the value into an empty array first when it is not one
    Dictionary& dictionary(); // likewise for a dictionary

    // Entry of a dictionary, or null for another kind or a missing key.
    const PropertyListValue* find(const std::string& key) const;

    bool operator==(const PropertyListValue& other) const;
    bool operator!=(const PropertyListValue& other) const { return !(*this == other); }

    static const char* kindName(Kind kind);

private:
    Kind _kind = Kind::Null;
    bool _unsignedLarge = false;
    union Number {
        bool boolean;
        int64_t integer;
        double real; // Float values are stored widened; the kind remembers the width
    } _number{};
    std::string _text;
    Bytes _data;
    Array _items;
    Dictionary _entries;
};

} // namespace host
