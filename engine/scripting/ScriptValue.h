#pragma once

#include <map>
#include <string>
#include <vector>

namespace gx {

class Ref;
class ScriptValue;

// Ordered by key bytes, so a dictionary pushes its entries in a fixed order.
using ScriptValueDict = std::map<std::string, ScriptValue>;
using ScriptValueList = std::vector<ScriptValue>;

// A tagged value with which native code pushes structured results to scripts. Strings,
// dictionaries and lists are owned and copied deeply; an object is retained by every copy.
class ScriptValue {
public:
    enum Kind {
        INT = 0,
        FLOAT = 1,
        BOOLEAN = 2,
        STRING = 3,
        DICT = 4,
        ARRAY = 5,
        OBJECT = 6,
    };

    explicit ScriptValue(int value);
    explicit ScriptValue(float value);
    explicit ScriptValue(bool value);
    // Null gives an empty string.
    explicit ScriptValue(const char* value);
    explicit ScriptValue(const std::string& value);
    explicit ScriptValue(const ScriptValueDict& value);
    explicit ScriptValue(const ScriptValueList& value);
    // The object must not be null; it is pushed as the script type unless a more derived
    // one is registered.
    ScriptValue(Ref* object, const std::string& typeName);
    ScriptValue(const ScriptValue& other);
    ScriptValue& operator=(const ScriptValue& other);
    ~ScriptValue();

    Kind getKind() const { return _kind; }
    int intValue() const { return _value.intValue; }
    float floatValue() const { return _value.floatValue; }
    bool booleanValue() const { return _value.boolValue; }
    const std::string& stringValue() const { return *_value.stringValue; }
    const ScriptValueDict& dictValue() const { return *_value.dictValue; }
    const ScriptValueList& arrayValue() const { return *_value.arrayValue; }
    Ref* objectValue() const { return _value.objectValue; }
    const std::string& objectTypeName() const { return *_objectTypeName; }

private:
    void copyFrom(const ScriptValue& other);
    void release();

    union {
        int intValue;
        float floatValue;
        bool boolValue;
        std::string* stringValue;
        ScriptValueDict* dictValue;
        ScriptValueList* arrayValue;
        Ref* objectValue;
    } _value;
    Kind _kind;
    std::string* _objectTypeName = nullptr;
};

} // namespace gx
