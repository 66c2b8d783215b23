/*
 * Converts between values on the Lua stack and engine types. The readers check the argument, fill
 * the output and return false when the value does not fit; the writers push one result, or nothing
 * for a null state. Nested tables are read by functions that call each other and share one
 * TableRead, which stops cycles and excessive depth and counts the values made. Those conversions
 * build into a local container and hand it over after finish agrees, so a table past the cap
 * leaves the caller's output alone.
 */
#include "scripting/ScriptValueConversions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <lua.hpp>
#include <tolua++.h>

#include "base/Array.h"
#include "base/Bool.h"
#include "base/Dictionary.h"
#include "base/ResourceFileInfo.h"
#include "base/Double.h"
#include "base/ScriptRefusal.h"
#include "base/SizeCaps.h"
#include "base/String.h"
#include "2d/TTFConfig.h"
#include "math/AABB.h"
#include "math/AffineTransform.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "renderer/BlendFunc.h"
#include "renderer/FontDefinition.h"
#include "renderer/GLProgram.h"
#include "renderer/MeshVertexData.h"
#include "scripting/LuaBinding.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"

namespace gx {

namespace {

// A table nested deeper than this adds nothing, so nesting cannot run the native stack out.
const std::size_t kMaxNesting = 64;

// Turns a stack-relative index into a fixed one, so later pushes do not shift it: -1 with four
// values on the stack becomes 4. Positive indices and pseudo-indices such as the registry pass
// unchanged.
int absoluteIndex(lua_State* L, int lo) {
    return lo < 0 && lo > LUA_REGISTRYINDEX ? lua_gettop(L) + lo + 1 : lo;
}

// The zero is tolua's default flag, so a missing argument fails. A string that reads as a number,
// such as "10", passes, as it does for lua_isnumber.
bool isNumber(lua_State* L, int lo) {
    tolua_Error error;
    return tolua_isnumber(L, lo, 0, &error) != 0;
}

bool isTable(lua_State* L, int lo) {
    tolua_Error error;
    return tolua_istable(L, lo, 0, &error) != 0;
}

// Truncation toward zero with clamping; NaN reads as 0.
template <typename Int> Int truncateClamped(double value) {
    // Tested first because NaN fails both comparisons below, and casting it to an integer is
    // undefined.
    if (std::isnan(value))
        return 0;
    const double low = static_cast<double>(std::numeric_limits<Int>::min());
    const double high = static_cast<double>(std::numeric_limits<Int>::max());
    // The comparisons include the limits themselves. For 64-bit types the maximum rounds up when
    // it becomes a double (2^63 for long long), so a value equal to it must be clamped and not
    // cast.
    if (value <= low)
        return std::numeric_limits<Int>::min();
    if (value >= high)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

// The field's number, the default when it is nil; any other value reads as 0.
double fieldNumber(lua_State* L, int table, const char* key, double def) {
    lua_getfield(L, table, key);
    // lua_tonumber also converts numeric strings, so "12" gives 12. A boolean is not nil and
    // therefore gives 0, not the default.
    const double value = lua_isnil(L, -1) ? def : lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

float fieldFloat(lua_State* L, int table, const char* key, float def = 0.0f) {
    return static_cast<float>(fieldNumber(L, table, key, def));
}

// Clamps to 32 bits and then keeps the low byte, so values outside 0 to 255 wrap: 256 gives 0, 300
// gives 44 and -1 gives 255.
std::uint8_t fieldByte(lua_State* L, int table, const char* key, double def) {
    return static_cast<std::uint8_t>(truncateClamped<std::int32_t>(fieldNumber(L, table, key, def)) & 0xFF);
}

// Tells an absent field from one that holds 0, which fieldNumber alone cannot do.
bool hasField(lua_State* L, int table, const char* key) {
    lua_getfield(L, table, key);
    const bool present = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return present;
}

// Expects the target table on top of the stack; once the key and value are pushed it sits at -3.
void setNumber(lua_State* L, const char* key, double value) {
    lua_pushstring(L, key);
    lua_pushnumber(L, value);
    lua_rawset(L, -3);
}

void setString(lua_State* L, const char* key, const std::string& value) {
    lua_pushstring(L, key);
    // Pushed with its length, so zero bytes inside the text survive.
    lua_pushlstring(L, value.data(), value.size());
    lua_rawset(L, -3);
}

// One conversion of a script value into engine values. A table met again on its own way
// down holds itself, and adds nothing, as a table nested too deep does. Tables that share
// tables stand for more values than they hold (a table of the same table twice, nested 64
// deep, stands for 2^64): past SizeCaps::kTableValues values the whole conversion fails.
class TableRead {
public:
    // Enters the table at the absolute index: false when it is nested too deep, already on the
    // way down, or the script stack has no room for the walk.
    bool enter(lua_State* L, int lo) {
        // A table's address serves as its identity for the cycle test.
        const void* table = lua_topointer(L, lo);
        // The outermost table enters at size 0, so it and 64 levels below it are let in and the
        // next level is refused. The stack check reserves room for the key, the value and the
        // temporaries of one level.
        if (_path.size() > kMaxNesting || std::find(_path.begin(), _path.end(), table) != _path.end() ||
            !lua_checkstack(L, 4))
            return false;
        _path.push_back(table);
        return true;
    }
    // Must follow each successful enter. Without it a table held twice side by side would look
    // like a cycle the second time and be dropped.
    void leave() { _path.pop_back(); }
    // Counts one value made; false once past the cap.
    bool count() {
        // Exactly the cap is still allowed; one more sets the flag, which stays set, so each later
        // value of this conversion is refused at once.
        if (++_values > SizeCaps::kTableValues)
            _full = true;
        return !_full;
    }
    // The conversion's answer: false, with the reason noted for the script's call, when it made
    // too many values.
    bool finish() const {
        if (_full)
            ScriptRefusal::note("the table stands for more than " + std::to_string(SizeCaps::kTableValues) +
                                " values (SizeCaps::kTableValues), through tables it holds more than once");
        return !_full;
    }

private:
    // The tables being read right now, outermost first; tables already finished are not in it.
    std::vector<const void*> _path;
    std::size_t _values = 0;
    bool _full = false;
};

// Declared ahead because reading a value and reading a container call each other.
bool readVector(lua_State* L, int lo, ValueVector* out, TableRead& read);
bool readMap(lua_State* L, int lo, ValueMap* out, TableRead& read);

// One value by the Value rules; false when it adds nothing.
bool readValue(lua_State* L, int lo, Value* out, TableRead& read) {
    // Counted before the type is looked at, so an entry that adds nothing, such as a function,
    // uses up the cap as well.
    if (!read.count())
        return false;
    switch (lua_type(L, lo)) {
    case LUA_TTABLE: {
        // The element at index 1 decides. {10, x = 5} reads as a vector and loses x, while an
        // empty table, or one that starts at index 2, reads as a map.
        lua_rawgeti(L, lo, 1);
        const bool isArray = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (isArray) {
            ValueVector vector;
            if (!readVector(L, lo, &vector, read))
                return false;
            *out = Value(vector);
        } else {
            ValueMap map;
            if (!readMap(L, lo, &map, read))
                return false;
            *out = Value(std::move(map));
        }
        return true;
    }
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, lo, &length);
        *out = Value(std::string(text, length));
        return true;
    }
    case LUA_TBOOLEAN:
        *out = Value(lua_toboolean(L, lo) != 0);
        return true;
    case LUA_TNUMBER:
        *out = Value(static_cast<double>(lua_tonumber(L, lo)));
        return true;
    default:
        return false;
    }
}

bool readVector(lua_State* L, int lo, ValueVector* out, TableRead& read) {
    lo = absoluteIndex(L, lo);
    if (!read.enter(L, lo))
        return false;
    // Fixes the range once. An entry that adds nothing leaves no gap, so later ones move up: {10,
    // print, 30} gives the two elements 10 and 30.
    const size_t length = lua_objlen(L, lo);
    for (size_t i = 1; i <= length; ++i) {
        lua_rawgeti(L, lo, static_cast<int>(i));
        Value value;
        // The element is passed by its fixed position, since reading a nested table pushes more
        // values above it.
        if (readValue(L, lua_gettop(L), &value, read))
            out->push_back(std::move(value));
        lua_pop(L, 1);
    }
    read.leave();
    return true;
}

// Walks the string keys; other keys are skipped, never converted in place, so the walk
// stays intact.
template <typename Store> bool walkStringKeys(lua_State* L, int lo, TableRead& read, Store store) {
    lo = absoluteIndex(L, lo);
    if (!read.enter(L, lo))
        return false;
    lua_pushnil(L);
    while (lua_next(L, lo) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            size_t length = 0;
            const char* key = lua_tolstring(L, -2, &length);
            Value value;
            if (readValue(L, lua_gettop(L), &value, read))
                store(std::string(key, length), std::move(value));
        }
        // Pops the value and leaves the key, from which lua_next carries on.
        lua_pop(L, 1);
    }
    read.leave();
    return true;
}

bool readMap(lua_State* L, int lo, ValueMap* out, TableRead& read) {
    return walkStringKeys(L, lo, read,
                          [out](std::string key, Value value) { (*out)[key] = std::move(value); });
}

bool readArray(lua_State* L, int lo, __Array** out, TableRead& read);
bool readDictionary(lua_State* L, int lo, __Dictionary** out, TableRead& read);

// One entry as an object of the legacy containers; null when it adds nothing.
Ref* readObject(lua_State* L, int lo, TableRead& read) {
    // Shares the counter with the tables around it, just as readValue does.
    if (!read.count())
        return nullptr;
    switch (lua_type(L, lo)) {
    case LUA_TTABLE: {
        lua_rawgeti(L, lo, 1);
        const bool isArray = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (isArray) {
            __Array* array = nullptr;
            // The result is ignored because a refused table leaves the pointer null, which already
            // tells the caller to skip the entry.
            readArray(L, lo, &array, read);
            return array;
        }
        __Dictionary* dictionary = nullptr;
        // A table without string keys also leaves null and adds nothing, whereas readValue turns
        // an empty table into an empty map.
        readDictionary(L, lo, &dictionary, read);
        return dictionary;
    }
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, lo, &length);
        return __String::create(std::string(text, length));
    }
    case LUA_TBOOLEAN:
        return __Bool::create(lua_toboolean(L, lo) != 0);
    case LUA_TNUMBER:
        // Whole numbers become doubles too; no integer object is made.
        return __Double::create(lua_tonumber(L, lo));
    case LUA_TUSERDATA: {
        // Only reference-counted engine objects can be held; any other userdata is skipped.
        // The type check may leave values behind for a userdata of no script class.
        const int top = lua_gettop(L);
        Ref* object = nullptr;
        tolua_Error error;
        if (!luaval_to_object(L, lo, "gx.Ref", &object, &error))
            object = nullptr;
        lua_settop(L, top);
        return object;
    }
    default:
        return nullptr;
    }
}

bool readArray(lua_State* L, int lo, __Array** out, TableRead& read) {
    lo = absoluteIndex(L, lo);
    const size_t length = lua_objlen(L, lo);
    // An empty table counts as success but leaves the output untouched, so callers start with a
    // null pointer.
    if (length == 0)
        return true;
    if (!read.enter(L, lo))
        return false;
    __Array* array = __Array::createWithCapacity(static_cast<ssize_t>(length));
    for (size_t i = 1; i <= length; ++i) {
        lua_rawgeti(L, lo, static_cast<int>(i));
        // Entries that give no object are left out, so positions in the array can differ from the
        // script's indices.
        if (Ref* object = readObject(L, lua_gettop(L), read))
            array->addObject(object);
        lua_pop(L, 1);
    }
    read.leave();
    *out = array;
    return true;
}

// Number keys are skipped like every key that is not a string, never converted in place,
// so the walk stays intact.
bool readDictionary(lua_State* L, int lo, __Dictionary** out, TableRead& read) {
    lo = absoluteIndex(L, lo);
    if (!read.enter(L, lo))
        return false;
    // Created at the first string key, so a table without one yields null. A string key whose
    // value adds nothing still yields an empty dictionary.
    __Dictionary* dictionary = nullptr;
    lua_pushnil(L);
    while (lua_next(L, lo) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            if (!dictionary)
                dictionary = __Dictionary::create();
            size_t length = 0;
            const char* key = lua_tolstring(L, -2, &length);
            if (Ref* object = readObject(L, lua_gettop(L), read))
                dictionary->setObject(object, std::string(key, length));
        }
        lua_pop(L, 1);
    }
    read.leave();
    *out = dictionary;
    return true;
}

} // namespace

// The unnamed last parameter is ignored here and in the readers below that take it. On failure the
// output keeps its old value.
bool luaval_to_boolean(lua_State* L, int lo, bool* out, const char*) {
    tolua_Error error;
    if (L == nullptr || out == nullptr || !tolua_isboolean(L, lo, 0, &error))
        return false;
    *out = lua_toboolean(L, lo) != 0;
    return true;
}

bool luaval_to_int32(lua_State* L, int lo, int* out, const char*) {
    if (L == nullptr || out == nullptr || !isNumber(L, lo))
        return false;
    const double number = lua_tonumber(L, lo);
    // 2147483648 has the bit pattern of the lowest signed value and is read as such, so a mask
    // with just the top bit set survives. Larger numbers clamp instead: 3000000000 gives
    // 2147483647. Negative numbers read as 0 in the unsigned test and take the signed branch, so
    // -5 stays -5.
    if (truncateClamped<std::uint32_t>(number) == 0x80000000u)
        *out = std::numeric_limits<std::int32_t>::min();
    else
        *out = truncateClamped<std::int32_t>(number);
    return true;
}

// Clamps instead of wrapping: -1 gives 0, and anything above 4294967295 gives that maximum.
bool luaval_to_uint32(lua_State* L, int lo, unsigned int* out, const char*) {
    if (L == nullptr || out == nullptr || !isNumber(L, lo))
        return false;
    *out = truncateClamped<std::uint32_t>(lua_tonumber(L, lo));
    return true;
}

// Keeps the low 16 bits after clamping to 32, so it wraps where the wider readers clamp: 65537
// gives 1 and -1 gives 65535.
bool luaval_to_uint16(lua_State* L, int lo, std::uint16_t* out, const char*) {
    if (L == nullptr || out == nullptr || !isNumber(L, lo))
        return false;
    *out = static_cast<std::uint16_t>(truncateClamped<std::int32_t>(lua_tonumber(L, lo)) & 0xFFFF);
    return true;
}

// Reinterprets the 16 bits as signed, so 40000 gives -25536. The null state is caught by the
// unsigned reader.
bool luaval_to_int16(lua_State* L, int lo, std::int16_t* out, const char*) {
    std::uint16_t bits = 0;
    if (out == nullptr || !luaval_to_uint16(L, lo, &bits))
        return false;
    *out = static_cast<std::int16_t>(bits);
    return true;
}

// The number passes through as it is, NaN and infinities included.
bool luaval_to_number(lua_State* L, int lo, double* out, const char*) {
    if (L == nullptr || out == nullptr || !isNumber(L, lo))
        return false;
    *out = lua_tonumber(L, lo);
    return true;
}

// Lua hands the number over as a double, so with the usual 53-bit precision whole numbers beyond
// 2^53 may already be rounded before they get here.
bool luaval_to_long(lua_State* L, int lo, long long* out, const char*) {
    if (L == nullptr || out == nullptr || !isNumber(L, lo))
        return false;
    *out = truncateClamped<long long>(lua_tonumber(L, lo));
    return true;
}

// Negative numbers give 0.
bool luaval_to_ulong(lua_State* L, int lo, unsigned long long* out, const char*) {
    if (L == nullptr || out == nullptr || !isNumber(L, lo))
        return false;
    *out = truncateClamped<unsigned long long>(lua_tonumber(L, lo));
    return true;
}

bool luaval_to_ssize(lua_State* L, int lo, ssize_t* out, const char*) {
    long long value = 0;
    if (out == nullptr || !luaval_to_long(L, lo, &value))
        return false;
    *out = static_cast<ssize_t>(value);
    return true;
}

bool luaval_to_std_string(lua_State* L, int lo, std::string* out, const char*) {
    tolua_Error error;
    if (L == nullptr || out == nullptr || !tolua_isstring(L, lo, 0, &error))
        return false;
    // A nil that passed the check stands for an empty string.
    if (lua_isnil(L, lo)) {
        out->clear();
        return true;
    }
    // Convert a copy, so a number argument keeps its type.
    lua_pushvalue(L, lo);
    // lua_tolstring rewrites a number in its stack slot as a string; here that happens to the
    // copy, which is popped afterwards.
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    out->assign(text, length);
    lua_pop(L, 1);
    return true;
}

// With a nonzero default flag a missing argument is accepted. Nil is accepted for every type, so
// callers must be ready for a null object after a positive answer.
bool luaval_is_usertype(lua_State* L, int lo, const char* type, int def) {
    if (def && lua_gettop(L) < std::abs(lo))
        return true;
    if (lua_isnil(L, lo))
        return true;
    tolua_Error error;
    return tolua_isusertype(L, lo, type, def, &error) != 0;
}

// Each success keeps the function under a new handler id, even for a function referenced before.
// Whoever receives the id has to end it with releaseFunction, or the registry holds the function
// on.
bool luaval_to_handler(lua_State* L, int lo, int* handler, const char*) {
    tolua_Error error;
    if (L == nullptr || handler == nullptr || !ScriptRefMaps::isFunction(L, lo, "LUA_FUNCTION", 0, &error))
        return false;
    *handler = ScriptRefMaps::referenceFunction(L, lo);
    return true;
}

// Missing fields read as 0, so {x = 3} gives (3, 0) and an empty table is accepted.
bool luaval_to_vec2(lua_State* L, int lo, Vec2* out, const char*) {
    if (L == nullptr || out == nullptr || !isTable(L, lo))
        return false;
    // Made absolute because the null checks are done and the field readers below push onto the
    // stack before they return.
    lo = absoluteIndex(L, lo);
    out->x = fieldFloat(L, lo, "x");
    out->y = fieldFloat(L, lo, "y");
    return true;
}

bool luaval_to_vec3(lua_State* L, int lo, Vec3* out, const char*) {
    if (L == nullptr || out == nullptr || !isTable(L, lo))
        return false;
    lo = absoluteIndex(L, lo);
    out->x = fieldFloat(L, lo, "x");
    out->y = fieldFloat(L, lo, "y");
    out->z = fieldFloat(L, lo, "z");
    return true;
}

bool luaval_to_vec4(lua_State* L, int lo, Vec4* out, const char*) {
    if (L == nullptr || out == nullptr || !isTable(L, lo))
        return false;
    lo = absoluteIndex(L, lo);
    out->x = fieldFloat(L, lo, "x");
    out->y = fieldFloat(L, lo, "y");
    out->z = fieldFloat(L, lo, "z");
    out->w = fieldFloat(L, lo, "w");
    return true;
}

// Takes the four numbers as they are, without normalizing; an empty table gives four zeros, not
// the identity rotation.
bool luaval_to_quaternion(lua_State* L, int lo, Quaternion* out, const char*) {
    if (L == nullptr || out == nullptr || !isTable(L, lo))
        return false;
    lo = absoluteIndex(L, lo);
    out->x = fieldFloat(L, lo, "x");
    out->y = fieldFloat(L, lo, "y");
    out->z = fieldFloat(L, lo, "z");
    out->w = fieldFloat(L, lo, "w");
    return true;
}

bool luaval_to_size(lua_State* L, int lo, Size* out, const char*) {
    if (L == nullptr || out == nullptr || !isTable(L, lo))
        return false;
    lo = absoluteIndex(L, lo);
    out->width = fieldFloat(L, lo, "width");
    out->height = fieldFloat(L, lo, "height");
    return true;
}

// The script table is flat: x and y go to the origin, width and height to the size.
bool luaval_to_rect(lua_State* L, int lo, Rect* out, const char*) {
    if (L == nullptr || out == nullptr || !isTable(L, lo))
        return false;
    lo = absoluteIndex(L, lo);
    out->origin.x = fieldFloat(L, lo, "x");
    out->origin.y = fieldFloat(L, lo, "y");
    out->size.width = fieldFloat(L, lo, "width");
    out->size.height = fieldFloat(L, lo, "height");
    return true;
}

// The components wrap like any byte field, so r = 256 gives 0 and not 255.
bool luaval_to_color3b(lua_State* L, int lo, Color3B* out, const char*) {
    if (L == nullptr || out == nullptr || !isTable(L, lo))
        return false;
    lo = absoluteIndex(L, lo);
    out->r = fieldByte(L, lo, "r", 0);
    out->g = fieldByte(L, lo, "g", 0);
    out->b = fieldByte(L, lo, "b", 0);
    return true;
}

bool luaval_to_color4b(lua_State* L, int lo, Color4B* out, const char*) {
    if (L == nullptr || out == nullptr || !isTable(L, lo))
        return false;
    lo = absoluteIndex(L, lo);
    out->r = fieldByte(L, lo, "r", 0);
    out->g = fieldByte(L, lo, "g", 0);
    out->b = fieldByte(L, lo, "b", 0);
    // Alpha defaults to 255, so a table with just r, g and b reads as opaque.
    out->a = fieldByte(L, lo, "a", 255);
    return true;
}

bool luaval_to_color4f(lua_State* L, int lo, Color4F* out, const char*) {
    if (L == nullptr || out == nullptr || !isTable(L, lo))
        return false;
    lo = absoluteIndex(L, lo);
    out->r = fieldFloat(L, lo, "r");
    out->g = fieldFloat(L, lo, "g");
    out->b = fieldFloat(L, lo, "b");
    // Alpha defaults to 0 here, unlike the byte colour, so a table without it reads as fully
    // transparent. The components are not limited to the range 0 to 1.
    out->a = fieldFloat(L, lo, "a");
    return true;
}

bool luaval_to_affinetransform(lua_State* L, int lo, AffineTransform* out, const char*) {
    if (L == nullptr || out == nullptr || !isTable(L, lo))
        return false;
    lo = absoluteIndex(L, lo);
    struct Field {
        const char* key;
        float AffineTransform::*member;
    };
    // Pairs each script key with the member it fills, so one loop does both the check and the
    // copy.
    static const Field kFields[] = {{"a", &AffineTransform::a},   {"b", &AffineTransform::b},
                                    {"c", &AffineTransform::c},   {"d", &AffineTransform::d},
                                    {"tx", &AffineTransform::tx}, {"ty", &AffineTransform::ty}};
    for (const Field& field : kFields) {
        // Every field is required here, unlike in the vector readers. Members are written as the
        // loop goes, so a failure at "c" leaves a and b already changed.
        if (!hasField(L, lo, field.key))
            return false;
        out->*field.member = fieldFloat(L, lo, field.key);
    }
    return true;
}

bool luaval_to_aabb(lua_State* L, int lo, AABB* out, const char*) {
    // Takes a bound object and not a table of numbers, and turns nil down before the type test.
    if (L == nullptr || out == nullptr || lua_isnil(L, lo) || !LuaBinding::isOfType(L, lo, "gx.AABB"))
        return false;
    const auto* box = static_cast<const AABB*>(LuaBinding::toObject(L, lo));
    // A script value whose engine object is gone can yield a null pointer, which must not be
    // copied from.
    if (box == nullptr)
        return false;
    *out = *box;
    return true;
}

bool luaval_to_mat4(lua_State* L, int lo, Mat4* out, const char*) {
    if (L == nullptr || out == nullptr || !isTable(L, lo))
        return false;
    lo = absoluteIndex(L, lo);
    // The length has to be exactly 16, so the output is not touched when elements are missing at
    // the end or too many are given.
    if (lua_objlen(L, lo) != 16)
        return false;
    for (int i = 1; i <= 16; ++i) {
        lua_rawgeti(L, lo, i);
        // Lua counts from 1 and the matrix from 0, so element 1 goes to m[0] and element 16 to
        // m[15]. An element that is not a number gives 0.
        out->m[i - 1] = lua_isnumber(L, -1) ? static_cast<float>(lua_tonumber(L, -1)) : 0.0f;
        lua_pop(L, 1);
    }
    return true;
}

bool luaval_to_blendfunc(lua_State* L, int lo, BlendFunc* out, const char*) {
    if (L == nullptr || out == nullptr || !isTable(L, lo))
        return false;
    lo = absoluteIndex(L, lo);
    // Clamped to the unsigned range, so a negative factor reads as 0, the same as a missing one.
    out->src = truncateClamped<std::uint32_t>(fieldNumber(L, lo, "src", 0));
    out->dst = truncateClamped<std::uint32_t>(fieldNumber(L, lo, "dst", 0));
    return true;
}

bool luaval_to_texparams(lua_State* L, int lo, Texture2D::TexParams* out, const char*) {
    if (L == nullptr || out == nullptr || !isTable(L, lo))
        return false;
    lo = absoluteIndex(L, lo);
    // Each of the four fields falls back to 0 on its own; the table need not name them all.
    out->minFilter = truncateClamped<std::uint32_t>(fieldNumber(L, lo, "minFilter", 0));
    out->magFilter = truncateClamped<std::uint32_t>(fieldNumber(L, lo, "magFilter", 0));
    out->wrapS = truncateClamped<std::uint32_t>(fieldNumber(L, lo, "wrapS", 0));
    out->wrapT = truncateClamped<std::uint32_t>(fieldNumber(L, lo, "wrapT", 0));
    return true;
}

bool luaval_to_ttfconfig(lua_State* L, int lo, TTFConfig* out, const char*) {
    if (L == nullptr || out == nullptr || !isTable(L, lo))
        return false;
    lo = absoluteIndex(L, lo);
    // A field of another type takes the default, unlike the other table readers.
    auto integer = [&](const char* key, int def) {
        lua_getfield(L, lo, key);
        const int value =
            lua_type(L, -1) == LUA_TNUMBER ? truncateClamped<std::int32_t>(lua_tonumber(L, -1)) : def;
        lua_pop(L, 1);
        return value;
    };
    auto text = [&](const char* key) {
        lua_getfield(L, lo, key);
        std::string value;
        if (lua_type(L, -1) == LUA_TSTRING) {
            size_t length = 0;
            const char* bytes = lua_tolstring(L, -1, &length);
            value.assign(bytes, length);
        }
        lua_pop(L, 1);
        return value;
    };
    out->fontFilePath = text("fontFilePath");
    // The size goes through the integer reader, so 12.7 becomes 12.
    out->fontSize = static_cast<float>(integer("fontSize", 0));
    out->glyphs = static_cast<GlyphCollection>(integer("glyphs", int(GlyphCollection::PRINTABLE_ASCII)));
    out->customGlyphs = text("customGlyphs");
    lua_getfield(L, lo, "distanceFieldEnabled");
    // Only a real true switches this on; a number such as 1 leaves it off.
    out->distanceFieldEnabled = lua_type(L, -1) == LUA_TBOOLEAN && lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    out->outlineSize = integer("outlineSize", 0);
    return true;
}

bool luaval_to_fontdefinition(lua_State* L, int lo, FontDefinition* out, const char*) {
    if (L == nullptr || out == nullptr || !isTable(L, lo))
        return false;
    lo = absoluteIndex(L, lo);
    // These three are reset whatever the table says. Other members, such as the dimensions or the
    // shadow offset, keep the caller's values when the table has no field for them.
    out->_shadow._shadowEnabled = false;
    out->_stroke._strokeEnabled = false;
    out->_fontFillColor = Color3B(255, 255, 255);

    lua_getfield(L, lo, "fontName");
    const int nameType = lua_type(L, -1);
    // A number is accepted as a name and turned into text; the conversion touches the stack copy,
    // not the script's table.
    if (nameType == LUA_TSTRING || nameType == LUA_TNUMBER) {
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        out->_fontName.assign(text, length);
    } else {
        out->_fontName.clear();
    }
    lua_pop(L, 1);

    // A missing size gives 32, while a field that is not a number gives 0.
    out->_fontSize = truncateClamped<std::int32_t>(fieldNumber(L, lo, "fontSize", 32));
    out->_alignment =
        static_cast<TextHAlignment>(truncateClamped<std::int32_t>(fieldNumber(L, lo, "fontAlignmentH", 0)));
    out->_vertAlignment =
        static_cast<TextVAlignment>(truncateClamped<std::int32_t>(fieldNumber(L, lo, "fontAlignmentV", 0)));

    lua_getfield(L, lo, "fontFillColor");
    // The result is ignored on purpose of the default: a field that is not a table leaves the
    // white set above.
    if (!lua_isnil(L, -1))
        luaval_to_color3b(L, lua_gettop(L), &out->_fontFillColor);
    lua_pop(L, 1);
    lua_getfield(L, lo, "fontDimensions");
    if (!lua_isnil(L, -1))
        luaval_to_size(L, lua_gettop(L), &out->_dimensions);
    lua_pop(L, 1);

    lua_getfield(L, lo, "shadowEnabled");
    if (!lua_isnil(L, -1)) {
        bool enabled = false;
        luaval_to_boolean(L, lua_gettop(L), &enabled);
        // Defaults are set before the single fields are read, so the fields the script names win
        // over them.
        if (enabled) {
            out->_shadow._shadowEnabled = true;
            out->_shadow._shadowOffset = Size(5.0f, 5.0f);
            out->_shadow._shadowBlur = 1.0f;
            out->_shadow._shadowOpacity = 1.0f;
        }
        // Read whenever shadowEnabled is present, even as false: offset, blur and opacity are then
        // stored while the shadow stays off.
        lua_getfield(L, lo, "shadowOffset");
        if (!lua_isnil(L, -1))
            luaval_to_size(L, lua_gettop(L), &out->_shadow._shadowOffset);
        lua_pop(L, 1);
        // Checked for presence first, because a plain read would replace the default with 0 when
        // the field is missing.
        if (hasField(L, lo, "shadowBlur"))
            out->_shadow._shadowBlur = fieldFloat(L, lo, "shadowBlur");
        if (hasField(L, lo, "shadowOpacity"))
            out->_shadow._shadowOpacity = fieldFloat(L, lo, "shadowOpacity");
    }
    lua_pop(L, 1);

    lua_getfield(L, lo, "strokeEnabled");
    if (!lua_isnil(L, -1)) {
        bool enabled = false;
        luaval_to_boolean(L, lua_gettop(L), &enabled);
        if (enabled) {
            out->_stroke._strokeEnabled = true;
            out->_stroke._strokeSize = 1.0f;
            out->_stroke._strokeColor = Color3B(0, 0, 255);
            // Colour and size are looked at only for an enabled stroke, unlike the shadow's
            // fields.
            lua_getfield(L, lo, "strokeColor");
            if (!lua_isnil(L, -1))
                luaval_to_color3b(L, lua_gettop(L), &out->_stroke._strokeColor);
            lua_pop(L, 1);
            if (hasField(L, lo, "strokeSize"))
                out->_stroke._strokeSize = fieldFloat(L, lo, "strokeSize");
        }
    }
    lua_pop(L, 1);
    return true;
}

// On success with a filled table the caller owns the array and has to free it with delete[]. An
// empty table also returns true but sets neither output, so both should be initialized before the
// call.
bool luaval_to_array_of_vec2(lua_State* L, int lo, Vec2** points, int* count, const char*) {
    if (L == nullptr || points == nullptr || count == nullptr || !isTable(L, lo))
        return false;
    lo = absoluteIndex(L, lo);
    const size_t length = lua_objlen(L, lo);
    if (length == 0)
        return true;
    auto* array = new Vec2[length];
    for (size_t i = 0; i < length; ++i) {
        lua_rawgeti(L, lo, static_cast<int>(i + 1));
        const bool read = lua_istable(L, -1) && luaval_to_vec2(L, lua_gettop(L), &array[i]);
        lua_pop(L, 1);
        // One element that is not a table fails the whole call; the array is freed and the outputs
        // stay as they were.
        if (!read) {
            delete[] array;
            return false;
        }
    }
    *points = array;
    *count = static_cast<int>(length);
    return true;
}

bool luaval_to_std_vector_string(lua_State* L, int lo, std::vector<std::string>* out, const char*) {
    // The stack height is tested before the index is used, so a missing argument gives false.
    if (L == nullptr || out == nullptr || lua_gettop(L) < std::abs(lo) || !isTable(L, lo))
        return false;
    lo = absoluteIndex(L, lo);
    const size_t length = lua_objlen(L, lo);
    for (size_t i = 1; i <= length; ++i) {
        lua_rawgeti(L, lo, static_cast<int>(i));
        const int type = lua_type(L, -1);
        // Numbers are taken as text and other types are skipped, so {"a", true, 3} adds "a" and
        // "3". The output is appended to, not cleared.
        if (type == LUA_TSTRING || type == LUA_TNUMBER) {
            size_t size = 0;
            const char* text = lua_tolstring(L, -1, &size);
            out->emplace_back(text, size);
        }
        lua_pop(L, 1);
    }
    return true;
}

// Each reader of a table writes its output only once the whole conversion stayed within the
// cap of values.
bool luaval_to_ccvaluevector(lua_State* L, int lo, ValueVector* out, const char*) {
    if (L == nullptr || out == nullptr || !isTable(L, lo))
        return false;
    TableRead read;
    ValueVector values;
    // The result is not needed: a refused table leaves the local vector empty, and whether the
    // conversion counts is decided by finish.
    readVector(L, lo, &values, read);
    if (!read.finish())
        return false;
    // Appends by moving, so elements the caller already had stay in front.
    out->insert(out->end(), std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
    return true;
}

bool luaval_to_ccvaluemap(lua_State* L, int lo, ValueMap* out, const char*) {
    if (L == nullptr || out == nullptr || !isTable(L, lo))
        return false;
    TableRead read;
    ValueMap values;
    readMap(L, lo, &values, read);
    if (!read.finish())
        return false;
    // Merges into the caller's map: equal keys are overwritten, the others stay.
    for (auto& entry : values)
        (*out)[entry.first] = std::move(entry.second);
    return true;
}

bool luaval_to_ccvaluemapintkey(lua_State* L, int lo, ValueMapIntKey* out, const char*) {
    if (L == nullptr || out == nullptr || !isTable(L, lo))
        return false;
    TableRead read;
    ValueMapIntKey values;
    // Integer keys have to arrive as strings, since the walk skips number keys: ["12"] fills entry
    // 12, [12] is ignored. atoi gives 0 for text without leading digits, and "7" and "07" share
    // one entry, where the one walked last wins.
    walkStringKeys(L, lo, read, [&values](const std::string& key, Value value) {
        values[std::atoi(key.c_str())] = std::move(value);
    });
    if (!read.finish())
        return false;
    for (auto& entry : values)
        (*out)[entry.first] = std::move(entry.second);
    return true;
}

bool luaval_to_array(lua_State* L, int lo, __Array** out, const char*) {
    if (L == nullptr || out == nullptr || !isTable(L, lo))
        return false;
    TableRead read;
    __Array* array = nullptr;
    readArray(L, lo, &array, read);
    if (!read.finish())
        return false;
    // An empty table succeeds without touching the output, so the caller's old pointer stays.
    if (array != nullptr)
        *out = array;
    return true;
}

bool luaval_to_dictionary(lua_State* L, int lo, __Dictionary** out, const char*) {
    if (L == nullptr || out == nullptr || !isTable(L, lo))
        return false;
    TableRead read;
    __Dictionary* dictionary = nullptr;
    // Unlike the array reader, success sets the output even when the table has no string keys; it
    // is then null.
    readDictionary(L, lo, &dictionary, read);
    if (!read.finish())
        return false;
    *out = dictionary;
    return true;
}

bool luavals_variadic_to_ccvaluevector(lua_State* L, int count, ValueVector* out) {
    if (L == nullptr || count == 0 || out == nullptr)
        return false;
    // One counter serves all arguments, so the cap applies to their sum.
    TableRead read;
    ValueVector values;
    for (int i = 0; i < count; ++i) {
        Value value;
        // The arguments start at stack index 2, so a count of 3 reads 2, 3 and 4. Arguments that
        // add nothing are left out, and the result can be shorter than the count.
        if (readValue(L, i + 2, &value, read))
            values.push_back(std::move(value));
    }
    if (!read.finish())
        return false;
    out->insert(out->end(), std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
    return true;
}

// Pushes a new table with the keys luaval_to_vec2 reads, so the value can be passed straight back.
void vec2_to_luaval(lua_State* L, const Vec2& value) {
    if (L == nullptr)
        return;
    lua_newtable(L);
    setNumber(L, "x", value.x);
    setNumber(L, "y", value.y);
}

void vec3_to_luaval(lua_State* L, const Vec3& value) {
    if (L == nullptr)
        return;
    lua_newtable(L);
    setNumber(L, "x", value.x);
    setNumber(L, "y", value.y);
    setNumber(L, "z", value.z);
}

void vec4_to_luaval(lua_State* L, const Vec4& value) {
    if (L == nullptr)
        return;
    lua_newtable(L);
    setNumber(L, "x", value.x);
    setNumber(L, "y", value.y);
    setNumber(L, "z", value.z);
    setNumber(L, "w", value.w);
}

// Shares the vector's table layout; the null state is caught there.
void quaternion_to_luaval(lua_State* L, const Quaternion& value) {
    vec4_to_luaval(L, Vec4(value.x, value.y, value.z, value.w));
}

void size_to_luaval(lua_State* L, const Size& value) {
    if (L == nullptr)
        return;
    lua_newtable(L);
    setNumber(L, "width", value.width);
    setNumber(L, "height", value.height);
}

// Flattens origin and size into one table, the reverse of luaval_to_rect.
void rect_to_luaval(lua_State* L, const Rect& value) {
    if (L == nullptr)
        return;
    lua_newtable(L);
    setNumber(L, "x", value.origin.x);
    setNumber(L, "y", value.origin.y);
    setNumber(L, "width", value.size.width);
    setNumber(L, "height", value.size.height);
}

void color3b_to_luaval(lua_State* L, const Color3B& value) {
    if (L == nullptr)
        return;
    lua_newtable(L);
    setNumber(L, "r", value.r);
    setNumber(L, "g", value.g);
    setNumber(L, "b", value.b);
}

// Alpha is written out, so reading the table back does not depend on the default of 255.
void color4b_to_luaval(lua_State* L, const Color4B& value) {
    if (L == nullptr)
        return;
    lua_newtable(L);
    setNumber(L, "r", value.r);
    setNumber(L, "g", value.g);
    setNumber(L, "b", value.b);
    setNumber(L, "a", value.a);
}

void color4f_to_luaval(lua_State* L, const Color4F& value) {
    if (L == nullptr)
        return;
    lua_newtable(L);
    setNumber(L, "r", value.r);
    setNumber(L, "g", value.g);
    setNumber(L, "b", value.b);
    setNumber(L, "a", value.a);
}

// Writes all six keys, which luaval_to_affinetransform insists on when it reads the table back.
void affinetransform_to_luaval(lua_State* L, const AffineTransform& value) {
    if (L == nullptr)
        return;
    lua_newtable(L);
    setNumber(L, "a", value.a);
    setNumber(L, "b", value.b);
    setNumber(L, "c", value.c);
    setNumber(L, "d", value.d);
    setNumber(L, "tx", value.tx);
    setNumber(L, "ty", value.ty);
}

void mat4_to_luaval(lua_State* L, const Mat4& value) {
    if (L == nullptr)
        return;
    // Sized for 16 array elements up front, so the table need not grow while it is filled; m[0]
    // lands at index 1.
    lua_createtable(L, 16, 0);
    for (int i = 0; i < 16; ++i) {
        lua_pushnumber(L, value.m[i]);
        lua_rawseti(L, -2, i + 1);
    }
}

void blendfunc_to_luaval(lua_State* L, const BlendFunc& value) {
    if (L == nullptr)
        return;
    lua_newtable(L);
    setNumber(L, "src", value.src);
    setNumber(L, "dst", value.dst);
}

// Uses the field names luaval_to_ttfconfig reads. A fractional font size is pushed whole but is
// cut to an integer when read back.
void ttfconfig_to_luaval(lua_State* L, const TTFConfig& value) {
    if (L == nullptr)
        return;
    lua_newtable(L);
    setString(L, "fontFilePath", value.fontFilePath);
    setNumber(L, "fontSize", value.fontSize);
    // Pushed as the number behind the enumerator, which the reader casts back.
    setNumber(L, "glyphs", static_cast<int>(value.glyphs));
    setString(L, "customGlyphs", value.customGlyphs);
    lua_pushstring(L, "distanceFieldEnabled");
    lua_pushboolean(L, value.distanceFieldEnabled);
    lua_rawset(L, -3);
    setNumber(L, "outlineSize", value.outlineSize);
}

void resourcefileinfo_to_luaval(lua_State* L, const ResourceFileInfo& value) {
    if (L == nullptr)
        return;
    lua_newtable(L);
    setNumber(L, "type", value.type);
    setString(L, "file", value.file);
    setString(L, "plist", value.plist);
}

void meshvertexattrib_to_luaval(lua_State* L, const MeshVertexAttrib& value) {
    if (L == nullptr)
        return;
    lua_newtable(L);
    setNumber(L, "size", value.size);
    setNumber(L, "type", value.type);
    setNumber(L, "vertexAttrib", value.vertexAttrib);
    setNumber(L, "attribSizeBytes", value.attribSizeBytes);
}

void uniform_to_luaval(lua_State* L, const Uniform& value) {
    if (L == nullptr)
        return;
    lua_newtable(L);
    setNumber(L, "location", value.location);
    setNumber(L, "size", value.size);
    setNumber(L, "type", value.type);
    setString(L, "name", value.name);
}

void vertexattrib_to_luaval(lua_State* L, const VertexAttrib& value) {
    if (L == nullptr)
        return;
    lua_newtable(L);
    setNumber(L, "index", value.index);
    setNumber(L, "size", value.size);
    setNumber(L, "type", value.type);
    setString(L, "name", value.name);
}

void std_vector_string_to_luaval(lua_State* L, const std::vector<std::string>& value) {
    if (L == nullptr)
        return;
    // The array part is sized once for all strings.
    lua_createtable(L, static_cast<int>(value.size()), 0);
    int index = 1;
    for (const std::string& text : value) {
        lua_pushlstring(L, text.data(), text.size());
        lua_rawseti(L, -2, index++);
    }
}

void std_vector_float_to_luaval(lua_State* L, const std::vector<float>& value) {
    if (L == nullptr)
        return;
    lua_createtable(L, static_cast<int>(value.size()), 0);
    int index = 1;
    for (float number : value) {
        // Each float widens to a Lua number, so 0.1f shows up in scripts as roughly 0.10000000149.
        lua_pushnumber(L, number);
        lua_rawseti(L, -2, index++);
    }
}

void std_vector_vec3_to_luaval(lua_State* L, const std::vector<Vec3>& value) {
    if (L == nullptr)
        return;
    lua_createtable(L, static_cast<int>(value.size()), 0);
    int index = 1;
    for (const Vec3& vector : value) {
        // Each vector becomes a table of its own, which lua_rawseti then stores and pops, leaving
        // the list on top for the next round.
        vec3_to_luaval(L, vector);
        lua_rawseti(L, -2, index++);
    }
}

// Pushes one value, or nothing at all for a type outside the cases. The container writers below
// compare the stack height to notice that, and any other caller has to allow for it too.
void gxvalue_to_luaval(lua_State* L, const Value& value) {
    if (L == nullptr)
        return;
    switch (value.getType()) {
    case Value::Type::INTEGER:
        lua_pushinteger(L, value.asInt());
        break;
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE:
        lua_pushnumber(L, value.asDouble());
        break;
    case Value::Type::BOOLEAN:
        lua_pushboolean(L, value.asBool());
        break;
    case Value::Type::STRING: {
        const std::string text = value.asString();
        lua_pushlstring(L, text.data(), text.size());
        break;
    }
    // Containers are written by the functions below, which call back into this one for each
    // element, so nesting is followed to its full depth.
    case Value::Type::VECTOR:
        gxvaluevector_to_luaval(L, value.asValueVector());
        break;
    case Value::Type::MAP:
        gxvaluemap_to_luaval(L, value.asValueMap());
        break;
    case Value::Type::INT_KEY_MAP:
        gxvaluemapintkey_to_luaval(L, value.asIntKeyMap());
        break;
    default:
        break;
    }
}

void gxvaluevector_to_luaval(lua_State* L, const ValueVector& value) {
    if (L == nullptr)
        return;
    lua_newtable(L);
    int index = 1;
    for (const Value& element : value) {
        const int top = lua_gettop(L);
        gxvalue_to_luaval(L, element);
        // The index moves on only when something was pushed, so the list has no holes and
        // lua_objlen gives its true length.
        if (lua_gettop(L) > top)
            lua_rawseti(L, -2, index++);
    }
}

void gxvaluemap_to_luaval(lua_State* L, const ValueMap& value) {
    if (L == nullptr)
        return;
    lua_newtable(L);
    for (const auto& entry : value) {
        lua_pushlstring(L, entry.first.data(), entry.first.size());
        // The height is taken after the key is pushed. If the value then adds nothing, the key
        // alone is left and must be popped, or it would take the table's place on top.
        const int top = lua_gettop(L);
        gxvalue_to_luaval(L, entry.second);
        if (lua_gettop(L) > top)
            lua_rawset(L, -3);
        else
            lua_pop(L, 1);
    }
}

void gxvaluemapintkey_to_luaval(lua_State* L, const ValueMapIntKey& value) {
    if (L == nullptr)
        return;
    lua_newtable(L);
    for (const auto& entry : value) {
        // Keys go out as strings, so 5 becomes "5"; luaval_to_ccvaluemapintkey reads string keys
        // and gets the same number back.
        lua_pushstring(L, std::to_string(entry.first).c_str());
        const int top = lua_gettop(L);
        gxvalue_to_luaval(L, entry.second);
        if (lua_gettop(L) > top)
            lua_rawset(L, -3);
        else
            lua_pop(L, 1);
    }
}

// A shallow copy: nested tables end up shared by both sides. Fields already in the target are
// overwritten when the source has the same key, and metamethods are not run.
void luaval_copy_fields(lua_State* L, int from, int to) {
    if (L == nullptr || !lua_istable(L, from) || !lua_istable(L, to))
        return;
    // Both indices are fixed before the walk, because the keys and values it pushes would shift
    // negative ones.
    from = absoluteIndex(L, from);
    to = absoluteIndex(L, to);
    lua_pushnil(L);
    while (lua_next(L, from) != 0) {
        // Turns key, value into key, key, value: lua_rawset takes the upper two and leaves one key
        // for the next lua_next.
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, to);
    }
}

} // namespace gx
