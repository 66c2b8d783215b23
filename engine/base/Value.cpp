/*
 * Stores one value of a changing kind: the tag says which union member is live, numbers sit in the
 * union itself, and strings and containers lie behind a pointer the Value owns. Copying clones
 * that payload down the whole tree, while moving hands the pointer over and leaves the source
 * NONE. Assignments that change the kind free the old payload through clear, which picks the
 * delete by the tag, so tag and payload must change together. The conversions switch on the tag
 * and fall back to zero, false or empty text for kinds they cannot convert.
 */
#include "base/Value.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <locale>
#include <sstream>

#include "base/Utils.h"

namespace gx {

// Built during static initialisation, in this order within the file; static initialisers elsewhere
// cannot count on these four being ready.
const Value Value::Null;
const ValueVector ValueVectorNull;
const ValueMap ValueMapNull;
const ValueMapIntKey ValueMapIntKeyNull;

namespace {

// Floating to integer truncates toward zero and saturates at the ends of the range
// (NaN gives 0), as the device's conversion instruction does; never undefined.
int toInt(double v) {
    // Tested first because comparisons with NaN are false: it would slip past both limits to the
    // cast, which is undefined for it.
    if (std::isnan(v)) {
        return 0;
    }
    // Both int limits are exact as doubles, so only values the cast can represent get past them:
    // 3e9 stops here at 2147483647, while -2.9 goes on and truncates to -2.
    if (v >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (v <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

unsigned int toUnsigned(double v) {
    // Negative numbers stop at 0 instead of wrapping, so -1.0 gives 0.
    if (std::isnan(v) || v <= 0.0) {
        return 0;
    }
    if (v >= static_cast<double>(UINT_MAX)) {
        return UINT_MAX;
    }
    return static_cast<unsigned int>(v);
}

// The C library's atoi without its undefined overflow: glibc's long result cut to int.
int parseInt(const std::string& s) {
    // Parsing stops at the first character that is no digit, so "12px" gives 12 and "abc" gives 0.
    // Where long has 64 bits, "4294967297" is read in full and the cut keeps its low 32 bits, 1.
    return static_cast<int>(std::strtol(s.c_str(), nullptr, 10));
}

unsigned int parseUnsigned(const std::string& s) {
    // strtoul accepts a minus sign and negates in unsigned arithmetic, so "-1" gives 4294967295.
    return static_cast<unsigned int>(std::strtoul(s.c_str(), nullptr, 10));
}

// The classic locale keeps the decimal point a dot and the digits ungrouped, whatever global
// locale is set. A negative precision leaves the stream's default format, which the integer kinds
// use.
template <typename T> std::string streamText(T v, int precision = -1) {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    if (precision >= 0) {
        stream << std::fixed << std::setprecision(precision);
    }
    stream << v;
    return stream.str();
}

void describe(const Value& v, int depth, std::string& out);

// Both map kinds share this body; keyText turns their key into text. Entries come in the hash
// map's own order, which is unspecified, so the text is no basis for comparing two maps. At depth
// 0 a map of a to 1 gives "{", then a tab and "a: 1", then "}", each on its own line.
template <typename Map, typename KeyText>
void describeMap(const Map& map, int depth, std::string& out, KeyText keyText) {
    if (depth > 0) {
        out += '\n';
    }
    out.append(static_cast<size_t>(depth), '\t');
    out += "{\n";
    for (const auto& entry : map) {
        out.append(static_cast<size_t>(depth + 1), '\t');
        out += keyText(entry.first);
        out += ": ";
        describe(entry.second, depth + 1, out);
    }
    out.append(static_cast<size_t>(depth), '\t');
    out += "}\n";
}

void describe(const Value& v, int depth, std::string& out) {
    switch (v.getType()) {
    case Value::Type::VECTOR: {
        // The parent has already written "index: " or "key: " on the current line, so a nested
        // container starts on a fresh one.
        if (depth > 0) {
            out += '\n';
        }
        out.append(static_cast<size_t>(depth), '\t');
        out += "[\n";
        int index = 0;
        for (const Value& element : v.asValueVector()) {
            out.append(static_cast<size_t>(depth + 1), '\t');
            out += std::to_string(index++);
            out += ": ";
            describe(element, depth + 1, out);
        }
        out.append(static_cast<size_t>(depth), '\t');
        out += "]\n";
        break;
    }
    case Value::Type::MAP:
        describeMap(v.asValueMap(), depth, out, [](const std::string& key) { return key; });
        break;
    case Value::Type::INT_KEY_MAP:
        describeMap(v.asIntKeyMap(), depth, out, [](int key) { return std::to_string(key); });
        break;
    default:
        // Each branch ends its text with a line break; the parent relies on that and adds none
        // after an element.
        out += v.asString();
        out += '\n';
        break;
    }
}

} // namespace

Value::Value() : _type(Type::NONE) {
    _field.raw = 0;
}

Value::Value(unsigned char v) : _type(Type::BYTE) {
    // raw is as wide as the widest member, so the bytes a narrower one does not cover start at
    // zero.
    _field.raw = 0;
    _field.byteVal = v;
}

Value::Value(int v) : _type(Type::INTEGER) {
    _field.raw = 0;
    _field.intVal = v;
}

Value::Value(unsigned int v) : _type(Type::UNSIGNED) {
    _field.raw = 0;
    _field.unsignedVal = v;
}

Value::Value(float v) : _type(Type::FLOAT) {
    _field.raw = 0;
    _field.floatVal = v;
}

Value::Value(double v) : _type(Type::DOUBLE) {
    _field.doubleVal = v;
}

Value::Value(bool v) : _type(Type::BOOLEAN) {
    _field.raw = 0;
    _field.boolVal = v;
}

Value::Value(const char* v) : _type(Type::STRING) {
    _field.strVal = new std::string(v != nullptr ? v : "");
}

Value::Value(const std::string& v) : _type(Type::STRING) {
    _field.strVal = new std::string(v);
}

Value::Value(const ValueVector& v) : _type(Type::VECTOR) {
    _field.vectorVal = new ValueVector(v);
}

Value::Value(const ValueMap& v) : _type(Type::MAP) {
    _field.mapVal = new ValueMap(v);
    // A copied map brings along its source's maximum load factor, so it is set back to 1 here and
    // wherever else a map is taken in.
    _field.mapVal->max_load_factor(1.0f);
}

Value::Value(ValueMap&& v) : _type(Type::MAP) {
    _field.mapVal = new ValueMap(std::move(v));
    _field.mapVal->max_load_factor(1.0f);
    // A moved-from map is valid but its contents are unspecified; clearing it makes sure the
    // caller's map is empty.
    v.clear();
}

Value::Value(const ValueMapIntKey& v) : _type(Type::INT_KEY_MAP) {
    _field.intKeyMapVal = new ValueMapIntKey(v);
    _field.intKeyMapVal->max_load_factor(1.0f);
}

Value::Value(const Value& other) : _type(other._type) {
    _field.raw = 0;
    // Two Values sharing a pointer would both delete it, so owned payloads are cloned. Copying the
    // elements runs this constructor again for each of them, level by level.
    switch (other._type) {
    case Type::STRING:
        _field.strVal = new std::string(*other._field.strVal);
        break;
    case Type::VECTOR:
        _field.vectorVal = new ValueVector(*other._field.vectorVal);
        break;
    case Type::MAP:
        _field.mapVal = new ValueMap(*other._field.mapVal);
        _field.mapVal->max_load_factor(1.0f);
        break;
    case Type::INT_KEY_MAP:
        _field.intKeyMapVal = new ValueMapIntKey(*other._field.intKeyMapVal);
        _field.intKeyMapVal->max_load_factor(1.0f);
        break;
    default:
        _field = other._field;
        break;
    }
}

// Starts as NONE so that the move assignment finds nothing to free here before it takes the
// payload over.
Value::Value(Value&& other) noexcept : _type(Type::NONE) {
    _field.raw = 0;
    *this = std::move(other);
}

Value::~Value() {
    clear();
}

// The source may live inside this Value's own tree (v = v.asValueMap()["child"]), so it is
// copied out before the old payload goes.
Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // If this copy throws for lack of memory, the Value still holds its old payload.
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this == &other) {
        return *this;
    }
    // The payload is taken out and other emptied before clear runs, because other may be an
    // element inside this Value's own tree. clear then destroys it as an empty NONE, and the
    // payload taken from it survives.
    auto field = other._field;
    Type type = other._type;
    other._field.raw = 0;
    other._type = Type::NONE;
    clear();
    _field = field;
    _type = type;
    return *this;
}

Value& Value::operator=(int v) {
    // A string or container must be freed before the number overwrites its pointer, or it would
    // leak. The other numeric assignments follow the same pattern.
    if (_type != Type::INTEGER) {
        clear();
        _type = Type::INTEGER;
    }
    _field.intVal = v;
    return *this;
}

Value& Value::operator=(float v) {
    if (_type != Type::FLOAT) {
        clear();
        _type = Type::FLOAT;
    }
    _field.floatVal = v;
    return *this;
}

Value& Value::operator=(double v) {
    if (_type != Type::DOUBLE) {
        clear();
        _type = Type::DOUBLE;
    }
    _field.doubleVal = v;
    return *this;
}

Value& Value::operator=(bool v) {
    if (_type != Type::BOOLEAN) {
        clear();
        _type = Type::BOOLEAN;
    }
    _field.boolVal = v;
    return *this;
}

// Without this overload a string literal would choose the bool one, since pointer to bool is a
// standard conversion and std::string needs a user-defined one.
Value& Value::operator=(const char* v) {
    // Copied before the reset: v may point into this Value's own string.
    std::string text(v != nullptr ? v : "");
    reset(Type::STRING);
    *_field.strVal = std::move(text);
    return *this;
}

Value& Value::operator=(const std::string& v) {
    // v may be a key of the map this Value holds, which reset frees when it switches to STRING.
    std::string text(v);
    reset(Type::STRING);
    *_field.strVal = std::move(text);
    return *this;
}

unsigned char Value::asByte() const {
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
        return static_cast<unsigned char>(_field.intVal);
    case Type::UNSIGNED:
        return static_cast<unsigned char>(_field.unsignedVal);
    case Type::FLOAT:
        // Casting an out-of-range float straight to a byte is undefined, so it saturates to int
        // first and then keeps the low eight bits: 300.0 gives 44 and 3e9 gives 255.
        return static_cast<unsigned char>(toInt(_field.floatVal));
    case Type::DOUBLE:
        return static_cast<unsigned char>(toInt(_field.doubleVal));
    case Type::BOOLEAN:
        return _field.boolVal ? 1 : 0;
    case Type::STRING:
        return static_cast<unsigned char>(parseInt(*_field.strVal));
    default:
        return 0;
    }
}

int Value::asInt() const {
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
        return _field.intVal;
    case Type::UNSIGNED:
        // Wraps above INT_MAX, so 4294967295 gives -1, whereas a DOUBLE of the same size
        // saturates.
        return static_cast<int>(_field.unsignedVal);
    case Type::FLOAT:
        return toInt(_field.floatVal);
    case Type::DOUBLE:
        return toInt(_field.doubleVal);
    case Type::BOOLEAN:
        return _field.boolVal ? 1 : 0;
    case Type::STRING:
        return parseInt(*_field.strVal);
    default:
        return 0;
    }
}

unsigned int Value::asUnsignedInt() const {
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
        return static_cast<unsigned int>(_field.intVal);
    case Type::UNSIGNED:
        return _field.unsignedVal;
    case Type::FLOAT:
        return toUnsigned(_field.floatVal);
    case Type::DOUBLE:
        return toUnsigned(_field.doubleVal);
    case Type::BOOLEAN:
        return _field.boolVal ? 1u : 0u;
    case Type::STRING:
        return parseUnsigned(*_field.strVal);
    default:
        return 0;
    }
}

float Value::asFloat() const {
    switch (_type) {
    case Type::FLOAT:
        return _field.floatVal;
    case Type::DOUBLE:
        return static_cast<float>(_field.doubleVal);
    case Type::STRING:
        return static_cast<float>(utils::atof(_field.strVal->c_str()));
    default:
        // Only the kinds not handled above get here. Large integers round to the nearest float:
        // 16777217 gives 16777216.
        return static_cast<float>(asDouble());
    }
}

double Value::asDouble() const {
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
        return _field.intVal;
    case Type::UNSIGNED:
        return _field.unsignedVal;
    case Type::FLOAT:
        return _field.floatVal;
    case Type::DOUBLE:
        return _field.doubleVal;
    case Type::BOOLEAN:
        return _field.boolVal ? 1.0 : 0.0;
    case Type::STRING:
        // utils::atof drops digits past the seventh decimal, so "0.123456789" gives 0.1234567 even
        // as a double.
        return utils::atof(_field.strVal->c_str());
    default:
        return 0.0;
    }
}

bool Value::asBool() const {
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal != 0;
    case Type::INTEGER:
        return _field.intVal != 0;
    case Type::UNSIGNED:
        return _field.unsignedVal != 0;
    case Type::FLOAT:
        return _field.floatVal != 0.0f;
    case Type::DOUBLE:
        return _field.doubleVal != 0.0;
    case Type::BOOLEAN:
        return _field.boolVal;
    case Type::STRING:
        // The spelling must match exactly: "0.0" and "False" both count as true.
        return !(*_field.strVal == "0" || *_field.strVal == "false");
    default:
        return false;
    }
}

std::string Value::asString() const {
    switch (_type) {
    case Type::BYTE:
        // A byte becomes the character with that code, not its digits: 65 gives "A".
        return std::string(1, static_cast<char>(_field.byteVal));
    case Type::INTEGER:
        return streamText(_field.intVal);
    case Type::UNSIGNED:
        return streamText(_field.unsignedVal);
    case Type::FLOAT:
        // Fixed notation with seven decimals: 0.5 gives "0.5000000", and a magnitude below about
        // 5e-8 shows only zeros.
        return streamText(_field.floatVal, 7);
    case Type::DOUBLE:
        return streamText(_field.doubleVal, 16);
    case Type::BOOLEAN:
        return _field.boolVal ? "true" : "false";
    case Type::STRING:
        return *_field.strVal;
    default:
        return std::string();
    }
}

// The writable forms hand out a per-thread scratch container on a kind mismatch, so a
// caller that writes into it can never alter the shared constants.
ValueVector& Value::asValueVector() {
    if (_type == Type::VECTOR) {
        return *_field.vectorVal;
    }
    // All Values on the thread share this scratch, so a second mismatched call returns the same
    // container and wipes what was written through the first.
    thread_local ValueVector scratch;
    scratch.clear();
    return scratch;
}

// The reference points into this Value's payload and ends with it, on clear or when an assignment
// replaces the container.
const ValueVector& Value::asValueVector() const {
    return _type == Type::VECTOR ? *_field.vectorVal : ValueVectorNull;
}

ValueMap& Value::asValueMap() {
    if (_type == Type::MAP) {
        return *_field.mapVal;
    }
    thread_local ValueMap scratch;
    scratch.clear();
    return scratch;
}

const ValueMap& Value::asValueMap() const {
    return _type == Type::MAP ? *_field.mapVal : ValueMapNull;
}

ValueMapIntKey& Value::asIntKeyMap() {
    if (_type == Type::INT_KEY_MAP) {
        return *_field.intKeyMapVal;
    }
    thread_local ValueMapIntKey scratch;
    scratch.clear();
    return scratch;
}

const ValueMapIntKey& Value::asIntKeyMap() const {
    return _type == Type::INT_KEY_MAP ? *_field.intKeyMapVal : ValueMapIntKeyNull;
}

std::string Value::getDescription() const {
    // The text opens with a line break, so an INTEGER 5 gives a break, "5" and another break.
    std::string out("\n");
    describe(*this, 0, out);
    return out;
}

void Value::clear() {
    // Deleting a container destroys its elements, whose destructors come back here, so stack use
    // grows with the nesting of the tree.
    switch (_type) {
    case Type::STRING:
        delete _field.strVal;
        break;
    case Type::VECTOR:
        delete _field.vectorVal;
        break;
    case Type::MAP:
        delete _field.mapVal;
        break;
    case Type::INT_KEY_MAP:
        delete _field.intKeyMapVal;
        break;
    default:
        break;
    }
    // Left as NONE, so a second call, such as the destructor's, deletes nothing.
    _field.raw = 0;
    _type = Type::NONE;
}

void Value::reset(Type type) {
    // The old contents stay when the kind already matches; the string assignments overwrite them
    // straight afterwards.
    if (_type == type) {
        return;
    }
    clear();
    switch (type) {
    case Type::STRING:
        _field.strVal = new std::string();
        break;
    case Type::VECTOR:
        _field.vectorVal = new ValueVector();
        break;
    case Type::MAP:
        _field.mapVal = new ValueMap();
        _field.mapVal->max_load_factor(1.0f);
        break;
    case Type::INT_KEY_MAP:
        _field.intKeyMapVal = new ValueMapIntKey();
        _field.intKeyMapVal->max_load_factor(1.0f);
        break;
    default:
        break;
    }
    // Set only once the payload exists: if an allocation throws, the Value remains the NONE that
    // clear left, not a STRING with a null pointer.
    _type = type;
}

} // namespace gx
