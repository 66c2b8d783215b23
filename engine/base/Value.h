#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace gx {

class Value;

typedef std::vector<Value> ValueVector;
typedef std::unordered_map<std::string, Value> ValueMap;
typedef std::unordered_map<int, Value> ValueMapIntKey;

// The engine's tagged variant: nothing, a number, a truth value, a string, or a list or
// map of values. Strings and containers are owned and always copied deeply.
class Value {
public:
    // Returned where no value exists.
    static const Value Null;

    enum class Type {
        NONE = 0,
        BYTE = 1,
        INTEGER = 2,
        UNSIGNED = 3,
        FLOAT = 4,
        DOUBLE = 5,
        BOOLEAN = 6,
        STRING = 7,
        VECTOR = 8,
        MAP = 9,
        INT_KEY_MAP = 10,
    };

    Value();
    explicit Value(unsigned char v);
    explicit Value(int v);
    explicit Value(unsigned int v);
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(bool v);
    // A null pointer gives an empty string.
    explicit Value(const char* v);
    explicit Value(const std::string& v);
    explicit Value(const ValueVector& v);
    explicit Value(const ValueMap& v);
    // Takes the map's elements; the argument is left empty.
    explicit Value(ValueMap&& v);
    explicit Value(const ValueMapIntKey& v);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value();

    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    Value& operator=(int v);
    Value& operator=(float v);
    Value& operator=(double v);
    Value& operator=(bool v);
    Value& operator=(const char* v);
    Value& operator=(const std::string& v);

    // Conversions never change the Value and are defined for every kind.
    unsigned char asByte() const;
    int asInt() const;
    unsigned int asUnsignedInt() const;
    float asFloat() const;
    double asDouble() const;
    // Of a string: false only for exactly "0" and "false".
    bool asBool() const;
    std::string asString() const;

    // The held container. On another kind the read-only forms give the shared empty
    // constant and the writable forms an empty scratch container whose contents are lost.
    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;
    ValueMapIntKey& asIntKeyMap();
    const ValueMapIntKey& asIntKeyMap() const;

    Type getType() const { return _type; }

    // A multi-line text of the whole tree.
    std::string getDescription() const;

    // Frees the payload; the Value becomes NONE.
    void clear();

private:
    // Switches to the kind; an existing payload of that kind is kept and reused.
    void reset(Type type);

    union {
        unsigned char byteVal;
        int intVal;
        unsigned int unsignedVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
        std::string* strVal;
        ValueVector* vectorVal;
        ValueMap* mapVal;
        ValueMapIntKey* intKeyMapVal;
        unsigned long long raw;
    } _field;
    Type _type;
};

// Shared empty containers, returned where no container exists.
extern const ValueVector ValueVectorNull;
extern const ValueMap ValueMapNull;
extern const ValueMapIntKey ValueMapIntKeyNull;

} // namespace gx
