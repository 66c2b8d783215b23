/*
 * Holds one value of the kind named by its tag, with the payload in a union. Strings, dictionaries
 * and lists sit on the heap behind pointers, and an object is held by a retain plus a heap copy of
 * its type name. Copying goes through copyFrom and clean-up through release; both switch on the
 * tag, so a new owning kind has to be added to both.
 */
#include "scripting/ScriptValue.h"

#include "base/Ref.h"

namespace gx {

ScriptValue::ScriptValue(int value) : _kind(INT) {
    _value.intValue = value;
}

ScriptValue::ScriptValue(float value) : _kind(FLOAT) {
    _value.floatValue = value;
}

ScriptValue::ScriptValue(bool value) : _kind(BOOLEAN) {
    _value.boolValue = value;
}

ScriptValue::ScriptValue(const char* value) : _kind(STRING) {
    _value.stringValue = new std::string(value != nullptr ? value : "");
}

ScriptValue::ScriptValue(const std::string& value) : _kind(STRING) {
    _value.stringValue = new std::string(value);
}

ScriptValue::ScriptValue(const ScriptValueDict& value) : _kind(DICT) {
    _value.dictValue = new ScriptValueDict(value);
}

ScriptValue::ScriptValue(const ScriptValueList& value) : _kind(ARRAY) {
    _value.arrayValue = new ScriptValueList(value);
}

ScriptValue::ScriptValue(Ref* object, const std::string& typeName) : _kind(OBJECT) {
    _value.objectValue = object;
    object->retain();
    _objectTypeName = new std::string(typeName);
}

ScriptValue::ScriptValue(const ScriptValue& other) : _kind(other._kind) {
    copyFrom(other);
}

ScriptValue& ScriptValue::operator=(const ScriptValue& other) {
    if (this != &other) {
        // Copy first: the source may live inside what this value owns.
        ScriptValue copy(other);
        // Only after the copy is complete is the old payload freed; its pointers are then taken
        // over without another deep copy.
        release();
        _kind = copy._kind;
        _value = copy._value;
        _objectTypeName = copy._objectTypeName;
        // Marks the temporary as a plain number, so its destructor does not free what this value
        // now owns.
        copy._kind = INT;
        copy._objectTypeName = nullptr;
    }
    return *this;
}

ScriptValue::~ScriptValue() {
    release();
}

// Overwrites the payload without freeing it, so this value must own nothing yet; the tag is set by
// the caller.
void ScriptValue::copyFrom(const ScriptValue& other) {
    switch (other._kind) {
    case STRING:
        _value.stringValue = new std::string(*other._value.stringValue);
        break;
    case DICT:
        _value.dictValue = new ScriptValueDict(*other._value.dictValue);
        break;
    case ARRAY:
        _value.arrayValue = new ScriptValueList(*other._value.arrayValue);
        break;
    case OBJECT:
        _value.objectValue = other._value.objectValue;
        _value.objectValue->retain();
        _objectTypeName = new std::string(*other._objectTypeName);
        break;
    default:
        _value = other._value;
        break;
    }
}

void ScriptValue::release() {
    switch (_kind) {
    case STRING:
        delete _value.stringValue;
        break;
    case DICT:
        delete _value.dictValue;
        break;
    case ARRAY:
        delete _value.arrayValue;
        break;
    case OBJECT:
        _value.objectValue->release();
        delete _objectTypeName;
        _objectTypeName = nullptr;
        break;
    default:
        break;
    }
    // With the tag back at INT, a second release finds nothing to free.
    _kind = INT;
}

} // namespace gx
