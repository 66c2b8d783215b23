#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

#include "base/Types.h"
#include "base/Value.h"
#include "renderer/Texture2D.h"

struct lua_State;

namespace gx {

class __Array;
class __Dictionary;
struct AABB;
struct AffineTransform;
struct BlendFunc;
struct FontDefinition;
class Mat4;
struct MeshVertexAttrib;
struct Quaternion;
struct Rect;
struct ResourceFileInfo;
struct Size;
struct TTFConfig;
struct Uniform;
struct Vec2;
struct Vec3;
struct Vec4;
struct VertexAttrib;

// Readers take the value at a stack index into an engine value: false, writing nothing, on
// a null state or output or a value of the wrong script type. Table fields that are
// missing take their defaults. Every reader leaves the stack as it found it. The binding
// name is accepted for the callers' sake and not used.

bool luaval_to_boolean(lua_State* L, int lo, bool* out, const char* funcName = "");
// Truncated toward zero and clamped, except that numbers in [2^31, 2^31 + 1) give -2^31:
// scripts rely on it.
bool luaval_to_int32(lua_State* L, int lo, int* out, const char* funcName = "");
bool luaval_to_uint32(lua_State* L, int lo, unsigned int* out, const char* funcName = "");
// The low 16 bits of the clamped 32-bit integer.
bool luaval_to_uint16(lua_State* L, int lo, std::uint16_t* out, const char* funcName = "");
bool luaval_to_int16(lua_State* L, int lo, std::int16_t* out, const char* funcName = "");
bool luaval_to_number(lua_State* L, int lo, double* out, const char* funcName = "");
bool luaval_to_long(lua_State* L, int lo, long long* out, const char* funcName = "");
bool luaval_to_ulong(lua_State* L, int lo, unsigned long long* out, const char* funcName = "");
bool luaval_to_ssize(lua_State* L, int lo, ssize_t* out, const char* funcName = "");
// Strings keep embedded zero bytes; a number gives its text; nil an empty string.
bool luaval_to_std_string(lua_State* L, int lo, std::string* out, const char* funcName = "");
// True for nil, for a missing argument when def is set, and for an object of the type or
// a type derived from it.
bool luaval_is_usertype(lua_State* L, int lo, const char* type, int def);
// A function at the index becomes a new handler id; false for anything else.
bool luaval_to_handler(lua_State* L, int lo, int* handler, const char* funcName = "");

bool luaval_to_vec2(lua_State* L, int lo, Vec2* out, const char* funcName = "");
bool luaval_to_vec3(lua_State* L, int lo, Vec3* out, const char* funcName = "");
bool luaval_to_vec4(lua_State* L, int lo, Vec4* out, const char* funcName = "");
bool luaval_to_quaternion(lua_State* L, int lo, Quaternion* out, const char* funcName = "");
bool luaval_to_size(lua_State* L, int lo, Size* out, const char* funcName = "");
bool luaval_to_rect(lua_State* L, int lo, Rect* out, const char* funcName = "");
bool luaval_to_color3b(lua_State* L, int lo, Color3B* out, const char* funcName = "");
// Alpha defaults to 255.
bool luaval_to_color4b(lua_State* L, int lo, Color4B* out, const char* funcName = "");
// Alpha defaults to 0, like every other channel.
bool luaval_to_color4f(lua_State* L, int lo, Color4F* out, const char* funcName = "");
// Every field is required; a missing one fails after the fields before it were written.
bool luaval_to_affinetransform(lua_State* L, int lo, AffineTransform* out, const char* funcName = "");
// A copy of a "gx.AABB" object's box; false for anything else, nil included.
bool luaval_to_aabb(lua_State* L, int lo, AABB* out, const char* funcName = "");
// Exactly 16 array entries, column by column.
bool luaval_to_mat4(lua_State* L, int lo, Mat4* out, const char* funcName = "");
bool luaval_to_fontdefinition(lua_State* L, int lo, FontDefinition* out, const char* funcName = "");
// "src" and "dst", 0 when missing.
bool luaval_to_blendfunc(lua_State* L, int lo, BlendFunc* out, const char* funcName = "");
// "minFilter", "magFilter", "wrapS" and "wrapT", 0 when missing.
bool luaval_to_texparams(lua_State* L, int lo, Texture2D::TexParams* out, const char* funcName = "");
// Path, size, glyph collection (printable ASCII when missing), custom glyphs, distance
// field (only for true) and outline size; the style flags are left as they were.
bool luaval_to_ttfconfig(lua_State* L, int lo, TTFConfig* out, const char* funcName = "");
// A new array the caller frees with delete[]; an empty table gives true and writes nothing.
bool luaval_to_array_of_vec2(lua_State* L, int lo, Vec2** points, int* count, const char* funcName = "");

// String and number entries as text; other entries are skipped.
bool luaval_to_std_vector_string(lua_State* L, int lo, std::vector<std::string>* out,
                                 const char* funcName = "");
// Tables with an entry 1 become VECTOR, other tables MAP, strings STRING, booleans
// BOOLEAN, numbers DOUBLE; other values add nothing.
bool luaval_to_ccvaluevector(lua_State* L, int lo, ValueVector* out, const char* funcName = "");
// Only string keys are read; entries under other keys are skipped.
bool luaval_to_ccvaluemap(lua_State* L, int lo, ValueMap* out, const char* funcName = "");
// String keys turned into integers as atoi does.
bool luaval_to_ccvaluemapintkey(lua_State* L, int lo, ValueMapIntKey* out, const char* funcName = "");
// The call arguments at 2 to count + 1.
bool luavals_variadic_to_ccvaluevector(lua_State* L, int count, ValueVector* out);
// A new autoreleased array of entries 1 to the length: an engine object for a script object,
// __String, __Bool and __Double for strings, booleans and numbers, and for a table a
// __Dictionary when its entry 1 is nil, else an __Array; other values are skipped. An empty
// table leaves the output untouched.
bool luaval_to_array(lua_State* L, int lo, __Array** out, const char* funcName = "");
// A new autoreleased dictionary of the string-keyed entries, values as for luaval_to_array;
// null for a table without a string key. Number keys are skipped.
bool luaval_to_dictionary(lua_State* L, int lo, __Dictionary** out, const char* funcName = "");

// Pushers push exactly one new value; a null state pushes nothing.
void vec2_to_luaval(lua_State* L, const Vec2& value);
void vec3_to_luaval(lua_State* L, const Vec3& value);
void vec4_to_luaval(lua_State* L, const Vec4& value);
void quaternion_to_luaval(lua_State* L, const Quaternion& value);
void size_to_luaval(lua_State* L, const Size& value);
void rect_to_luaval(lua_State* L, const Rect& value);
void color3b_to_luaval(lua_State* L, const Color3B& value);
void color4b_to_luaval(lua_State* L, const Color4B& value);
void color4f_to_luaval(lua_State* L, const Color4F& value);
void affinetransform_to_luaval(lua_State* L, const AffineTransform& value);
void mat4_to_luaval(lua_State* L, const Mat4& value);
void blendfunc_to_luaval(lua_State* L, const BlendFunc& value);
void ttfconfig_to_luaval(lua_State* L, const TTFConfig& value);
// "type", "file" and "plist".
void resourcefileinfo_to_luaval(lua_State* L, const ResourceFileInfo& value);
void meshvertexattrib_to_luaval(lua_State* L, const MeshVertexAttrib& value);
void uniform_to_luaval(lua_State* L, const Uniform& value);
void vertexattrib_to_luaval(lua_State* L, const VertexAttrib& value);
void std_vector_string_to_luaval(lua_State* L, const std::vector<std::string>& value);
void std_vector_float_to_luaval(lua_State* L, const std::vector<float>& value);
void std_vector_vec3_to_luaval(lua_State* L, const std::vector<Vec3>& value);
// NONE, BYTE and UNSIGNED push nothing.
void gxvalue_to_luaval(lua_State* L, const Value& value);
// Elements that push nothing are skipped and take no index.
void gxvaluevector_to_luaval(lua_State* L, const ValueVector& value);
void gxvaluemap_to_luaval(lua_State* L, const ValueMap& value);
// Integer keys become their decimal text.
void gxvaluemapintkey_to_luaval(lua_State* L, const ValueMapIntKey& value);

// Sets every field of the table at `from` in the table at `to`, so a value a native call
// wrote reaches the table the script passed for it. Nothing when either is not a table.
void luaval_copy_fields(lua_State* L, int from, int to);

} // namespace gx
