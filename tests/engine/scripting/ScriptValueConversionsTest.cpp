/*
 * Checks the converters between Lua stack values and engine types in both directions. A test
 * usually evaluates a script expression with push, hands stack index -1 to a reader and compares
 * the return value and the output; for the other direction a converter pushes an engine value and
 * describeTop turns the table into text. Readers leave the stack as they found it, so pushed
 * values pile up until the test cleans the stack, and the lua_gettop checks count them. The later
 * tests also check reference counts of engine objects held by containers.
 */
#include <algorithm>
#include <climits>
#include <functional>
#include <sstream>

#include "ScriptingTestSupport.h"
#include "base/Array.h"
#include "base/Bool.h"
#include "base/Dictionary.h"
#include "base/Double.h"
#include "base/String.h"
#include "math/AffineTransform.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Rect.h"
#include "math/Vec4.h"
#include "2d/TTFConfig.h"
#include "renderer/BlendFunc.h"
#include "renderer/FontDefinition.h"
#include "renderer/MeshVertexData.h"
#include "scripting/ScriptValue.h"
#include "scripting/ScriptValueConversions.h"

namespace gxtest {
namespace {

class ScriptValueConversionsTest : public ScriptingTest {
protected:
    // Pushes the value of the script expression.
    void push(const std::string& expression) {
        // The added return makes the chunk leave the expression's value on the stack, nil
        // included. A failed assertion here leaves just this helper, so the test goes on without
        // the value it expected.
        ASSERT_EQ(luaL_dostring(_luaState, ("return " + expression).c_str()), 0) << expression;
    }

    // The script text of the value on top, for comparing tables by content.
    std::string describeTop() {
        // The keys are sorted because pairs gives no fixed order, and their type is printed so
        // that 7 and '7' differ: {x = 1.5} becomes {string:x=number:1.5}. The function calls
        // itself for nested tables without a limit, so a table that holds itself must not be
        // passed.
        _stack->executeString("function describe(v)\n"
                              "  if type(v) ~= 'table' then return type(v) .. ':' .. tostring(v) end\n"
                              "  local keys = {}\n"
                              "  for k in pairs(v) do keys[#keys + 1] = k end\n"
                              "  table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)\n"
                              "  local parts = {}\n"
                              "  for _, k in ipairs(keys) do parts[#parts + 1] = type(k) .. ':' .. "
                              "tostring(k) .. '=' .. describe(v[k]) end\n"
                              "  return '{' .. table.concat(parts, ',') .. '}'\n"
                              "end");
        lua_getglobal(_luaState, "describe");
        lua_insert(_luaState, -2);
        lua_call(_luaState, 1, 1);
        std::string text = lua_tostring(_luaState, -1);
        lua_pop(_luaState, 1);
        return text;
    }
};

TEST_F(ScriptValueConversionsTest, NumberReadersTruncateClampAndWrap) {
    struct Case {
        const char* script;
        bool accepted;
        int int32;
        unsigned int uint32;
        std::uint16_t uint16;
        long long int64;
    };
    // The uint32 column clamps, so -3.7 gives 0. The uint16 column agrees with clamping to the int
    // range first and then keeping the low 16 bits: 70000 - 65536 = 4464, while 2147483650 clamps
    // to 2147483647, whose low bits are 0xFFFF. In the int32 column 2^31 wraps once its fraction
    // is dropped, but 2147483650 clamps to INT_MAX.
    const Case cases[] = {
        {"2147483648", true, INT_MIN, 2147483648u, 0xFFFF, 2147483648LL}, // scripts rely on the wrap to -2^31
        {"2147483648.5", true, INT_MIN, 2147483648u, 0xFFFF, 2147483648LL},
        {"2147483650", true, INT_MAX, 2147483650u, 0xFFFF, 2147483650LL},
        {"-3.7", true, -3, 0, 0xFFFD, -3},
        {"'12'", true, 12, 12, 12, 12},
        {"70000", true, 70000, 70000, 4464, 70000}, // low 16 bits
        {"-1e300", true, INT_MIN, 0, 0, LLONG_MIN},
        {"1e300", true, INT_MAX, UINT_MAX, 0xFFFF, LLONG_MAX},
        {"0/0", true, 0, 0, 0, 0},
        {"nil", false, 0, 0, 0, 0},
        {"{}", false, 0, 0, 0, 0},
        {"'x'", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        push(c.script);
        // No row expects 99, so an output that still holds it was not written, which a zero start
        // could not show for the refused rows.
        int int32 = 99;
        unsigned int uint32 = 99;
        std::uint16_t uint16 = 99;
        long long int64 = 99;
        EXPECT_EQ(gx::luaval_to_int32(_luaState, -1, &int32), c.accepted);
        EXPECT_EQ(gx::luaval_to_uint32(_luaState, -1, &uint32), c.accepted);
        EXPECT_EQ(gx::luaval_to_uint16(_luaState, -1, &uint16), c.accepted);
        EXPECT_EQ(gx::luaval_to_long(_luaState, -1, &int64), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(int32, c.int32);
            EXPECT_EQ(uint32, c.uint32);
            EXPECT_EQ(uint16, c.uint16);
            EXPECT_EQ(int64, c.int64);
        } else {
            EXPECT_EQ(int32, 99); // untouched
        }
        EXPECT_EQ(lua_gettop(_luaState), 1);
        _stack->clean();
    }
    // The unsigned reader clamps a negative number to 0, while the signed 16-bit one keeps it.
    push("-5");
    unsigned long long ulong = 9;
    std::int16_t int16 = 0;
    EXPECT_TRUE(gx::luaval_to_ulong(_luaState, -1, &ulong));
    EXPECT_EQ(ulong, 0u);
    EXPECT_TRUE(gx::luaval_to_int16(_luaState, -1, &int16));
    EXPECT_EQ(int16, -5);
    EXPECT_FALSE(gx::luaval_to_int32(_luaState, -1, nullptr));
    _stack->clean();
}

TEST_F(ScriptValueConversionsTest, TextAndTruthReaders) {
    std::string text = "old";
    // The doubled backslash reaches Lua as \0, so the script string is three bytes long. The
    // expected value needs its explicit length, since a plain C string would end after the a.
    push("'a\\0b'");
    EXPECT_TRUE(gx::luaval_to_std_string(_luaState, -1, &text));
    EXPECT_EQ(text, std::string("a\0b", 3));
    push("nil");
    EXPECT_TRUE(gx::luaval_to_std_string(_luaState, -1, &text));
    EXPECT_EQ(text, "");
    push("12");
    EXPECT_TRUE(gx::luaval_to_std_string(_luaState, -1, &text));
    EXPECT_EQ(text, "12");
    // lua_tolstring changes a number into a string in its own slot, so a reader that called it on
    // the argument directly would fail here.
    EXPECT_EQ(lua_type(_luaState, -1), LUA_TNUMBER); // the argument keeps its type
    push("{}");
    EXPECT_FALSE(gx::luaval_to_std_string(_luaState, -1, &text));

    bool truth = true;
    push("nil");
    EXPECT_TRUE(gx::luaval_to_boolean(_luaState, -1, &truth));
    EXPECT_FALSE(truth);
    push("1");
    EXPECT_FALSE(gx::luaval_to_boolean(_luaState, -1, &truth));
    _stack->clean();

    int handler = 0;
    push("function() return 3 end");
    EXPECT_TRUE(gx::luaval_to_handler(_luaState, -1, &handler));
    EXPECT_GT(handler, 0);
    push("3");
    EXPECT_FALSE(gx::luaval_to_handler(_luaState, -1, &handler));
    _stack->clean();
    // The handler keeps its own reference to the function, so the call works after the stack was
    // cleaned. The refused read of 3 left the id alone.
    EXPECT_EQ(_stack->executeFunctionByHandler(handler, 0), 3);
}

TEST_F(ScriptValueConversionsTest, StructuresRoundTripThroughTheirTables) {
    // Each row pushes an engine value, checks the table, and reads it back.
    struct Case {
        const char* name;
        std::function<void()> pushValue;
        const char* table;
        std::function<bool()> readBack;
    };
    // The vec4 row reads its table back as a quaternion, which works because both use the keys x,
    // y, z and w. Hexadecimal constants appear in decimal in the expected texts: 0x0303 is 3 * 256
    // + 3 = 771.
    const Case cases[] = {
        {"vec2", [&] { gx::vec2_to_luaval(_luaState, gx::Vec2(1.5f, -2)); },
         "{string:x=number:1.5,string:y=number:-2}",
         [&] {
             gx::Vec2 v;
             return gx::luaval_to_vec2(_luaState, -1, &v) && v.x == 1.5f && v.y == -2.0f;
         }},
        {"vec4", [&] { gx::vec4_to_luaval(_luaState, gx::Vec4(1, 2, 3, 4)); },
         "{string:w=number:4,string:x=number:1,string:y=number:2,string:z=number:3}",
         [&] {
             gx::Quaternion q;
             return gx::luaval_to_quaternion(_luaState, -1, &q) && q.x == 1 && q.y == 2 && q.z == 3 &&
                    q.w == 4;
         }},
        {"rect", [&] { gx::rect_to_luaval(_luaState, gx::Rect(1, 2, 3, 4)); },
         "{string:height=number:4,string:width=number:3,string:x=number:1,string:y=number:2}",
         [&] {
             gx::Rect r;
             return gx::luaval_to_rect(_luaState, -1, &r) && r.origin.x == 1 && r.size.height == 4;
         }},
        {"color4b", [&] { gx::color4b_to_luaval(_luaState, gx::Color4B(1, 2, 3, 4)); },
         "{string:a=number:4,string:b=number:3,string:g=number:2,string:r=number:1}",
         [&] {
             gx::Color4B c;
             return gx::luaval_to_color4b(_luaState, -1, &c) && c.r == 1 && c.a == 4;
         }},
        {"color4f", [&] { gx::color4f_to_luaval(_luaState, gx::Color4F(0.5f, 0, 0, 0.25f)); },
         "{string:a=number:0.25,string:b=number:0,string:g=number:0,string:r=number:0.5}",
         [&] {
             gx::Color4F c;
             return gx::luaval_to_color4f(_luaState, -1, &c) && c.r == 0.5f && c.a == 0.25f;
         }},
        {"affine",
         [&] {
             gx::affinetransform_to_luaval(_luaState, gx::AffineTransform{1, 2, 3, 4, 5, 6});
         },
         "{string:a=number:1,string:b=number:2,string:c=number:3,string:d=number:4,string:tx=number:5,string:"
         "ty=number:6}",
         [&] {
             gx::AffineTransform t;
             return gx::luaval_to_affinetransform(_luaState, -1, &t) && t.ty == 6;
         }},
        {"blendfunc",
         [&] {
             gx::blendfunc_to_luaval(_luaState, gx::BlendFunc{1, 0x0303});
         },
         "{string:dst=number:771,string:src=number:1}",
         [&] {
             gx::BlendFunc b{7, 7};
             return gx::luaval_to_blendfunc(_luaState, -1, &b) && b.src == 1 && b.dst == 0x0303;
         }},
        {"ttfconfig",
         [&] {
             gx::TTFConfig config;
             config.fontFilePath = "a.ttf";
             config.fontSize = 18;
             config.glyphs = gx::GlyphCollection::CUSTOM;
             config.customGlyphs = "xy";
             config.distanceFieldEnabled = true;
             config.outlineSize = 2;
             gx::ttfconfig_to_luaval(_luaState, config);
         },
         "{string:customGlyphs=string:xy,string:distanceFieldEnabled=boolean:true,string:fontFilePath=string:"
         "a.ttf,"
         "string:fontSize=number:18,string:glyphs=number:3,string:outlineSize=number:2}",
         [&] {
             gx::TTFConfig c;
             // The pushed table has no field for bold, and the reader must leave the member as it
             // was, so the true set here has to survive.
             c.bold = true;
             return gx::luaval_to_ttfconfig(_luaState, -1, &c) && c.fontFilePath == "a.ttf" &&
                    c.fontSize == 18 && c.glyphs == gx::GlyphCollection::CUSTOM && c.customGlyphs == "xy" &&
                    c.distanceFieldEnabled && c.outlineSize == 2 && c.bold;
         }},
        {"meshvertexattrib",
         [&] {
             gx::meshvertexattrib_to_luaval(_luaState, gx::MeshVertexAttrib{3, 0x1406, 0, 12});
         },
         "{string:attribSizeBytes=number:12,string:size=number:3,string:type=number:5126,string:vertexAttrib="
         "number:0}",
         [] { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.pushValue();
        // describeTop consumes what it describes, so it gets a duplicate and the original stays
        // for readBack. One value must remain afterwards.
        lua_pushvalue(_luaState, -1);
        EXPECT_EQ(describeTop(), c.table);
        EXPECT_TRUE(c.readBack());
        EXPECT_EQ(lua_gettop(_luaState), 1);
        _stack->clean();
    }

    gx::Mat4 matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m[i] = static_cast<float>(i + 1);
    gx::mat4_to_luaval(_luaState, matrix);
    gx::Mat4 back;
    EXPECT_TRUE(gx::luaval_to_mat4(_luaState, -1, &back));
    EXPECT_EQ(back.m[0], 1.0f);
    EXPECT_EQ(back.m[15], 16.0f);
    _stack->clean();
}

TEST_F(ScriptValueConversionsTest, TableReadersApplyDefaultsAndRefuseShortInput) {
    gx::Color4B c4b;
    push("{r = 1, g = 2, b = 3}");
    EXPECT_TRUE(gx::luaval_to_color4b(_luaState, -1, &c4b));
    // A missing alpha means opaque, 255, for the byte colour but 0 for the float one. c4f starts
    // with alpha 1, so its 0 shows that the default is written over the old value.
    EXPECT_EQ(c4b.a, 255);
    gx::Color4F c4f(1, 1, 1, 1);
    EXPECT_TRUE(gx::luaval_to_color4f(_luaState, -1, &c4f));
    EXPECT_EQ(c4f.a, 0.0f);
    gx::Color3B c3b;
    push("{r = 300, g = 'x', b = -1}"); // low 8 bits; a non-number reads as 0
    EXPECT_TRUE(gx::luaval_to_color3b(_luaState, -1, &c3b));
    EXPECT_EQ(c3b.r, 44);
    EXPECT_EQ(c3b.g, 0);
    EXPECT_EQ(c3b.b, 255);

    gx::AffineTransform t;
    push("{a = 1, b = 2, c = 3, d = 4, tx = 5}");
    EXPECT_FALSE(gx::luaval_to_affinetransform(_luaState, -1, &t));
    EXPECT_EQ(t.tx, 5.0f); // fields before the missing one stay written

    gx::Mat4 m;
    push("{1,2,3,4,5,6,7,8,9,10,11,12,13,14,15}");
    EXPECT_FALSE(gx::luaval_to_mat4(_luaState, -1, &m));
    // Its length is 16, the number of entries a matrix needs, so a length test alone would accept
    // it; the value must also be a table.
    push("'0123456789abcdef'");
    EXPECT_FALSE(gx::luaval_to_mat4(_luaState, -1, &m));
    EXPECT_EQ(m.m[0], 1.0f); // still identity

    gx::Vec2* points = nullptr;
    int count = 0;
    push("{{x = 1}, {y = 2}}");
    // On success the array belongs to the caller, who frees it with delete[]. On failure, as in
    // the second read, the pointer stays null and there is nothing to free.
    ASSERT_TRUE(gx::luaval_to_array_of_vec2(_luaState, -1, &points, &count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(points[1].y, 2.0f);
    delete[] points;
    points = nullptr;
    push("{{x = 1}, 5}");
    EXPECT_FALSE(gx::luaval_to_array_of_vec2(_luaState, -1, &points, &count));
    EXPECT_EQ(points, nullptr);

    std::vector<std::string> strings;
    push("{'a', 2, true, 'd'}");
    EXPECT_TRUE(gx::luaval_to_std_vector_string(_luaState, -1, &strings));
    EXPECT_EQ(strings, (std::vector<std::string>{"a", "2", "d"}));
    EXPECT_EQ(lua_gettop(_luaState), 8); // every reader left its value in place
    _stack->clean();
}

TEST_F(ScriptValueConversionsTest, BlendTextureAndFontTablesTakeTheirDefaults) {
    gx::Texture2D::TexParams params{9, 9, 9, 9};
    push("{minFilter = 0x2601, wrapT = 0x812F}");
    ASSERT_TRUE(gx::luaval_to_texparams(_luaState, -1, &params));
    EXPECT_EQ(params.minFilter, 0x2601u);
    EXPECT_EQ(params.magFilter, 0u);
    EXPECT_EQ(params.wrapT, 0x812Fu);
    gx::BlendFunc blend{5, 5};
    push("{src = 1}");
    ASSERT_TRUE(gx::luaval_to_blendfunc(_luaState, -1, &blend));
    EXPECT_EQ(blend.dst, 0u);
    push("5");
    EXPECT_FALSE(gx::luaval_to_blendfunc(_luaState, -1, &blend));
    EXPECT_EQ(blend.src, 1u) << "a failed read writes nothing";

    // Fields of the wrong type take the defaults: size 0, printable ASCII, no custom
    // glyphs, no distance field for a non-boolean.
    gx::TTFConfig config;
    push("{fontFilePath = 7, fontSize = 'big', distanceFieldEnabled = 1, outlineSize = 2.9}");
    ASSERT_TRUE(gx::luaval_to_ttfconfig(_luaState, -1, &config));
    EXPECT_EQ(config.fontFilePath, "");
    EXPECT_EQ(config.fontSize, 0.0f);
    EXPECT_EQ(config.glyphs, gx::GlyphCollection::PRINTABLE_ASCII);
    EXPECT_FALSE(config.distanceFieldEnabled);
    EXPECT_EQ(config.outlineSize, 2);
    EXPECT_EQ(lua_gettop(_luaState), 4);
    _stack->clean();
}

TEST_F(ScriptValueConversionsTest, FontDefinitionDefaults) {
    gx::FontDefinition font;
    font._fontName = "old";
    push("{shadowEnabled = true}");
    ASSERT_TRUE(gx::luaval_to_fontdefinition(_luaState, -1, &font));
    EXPECT_EQ(font._fontName, "");
    EXPECT_EQ(font._fontSize, 32);
    EXPECT_TRUE(font._shadow._shadowEnabled);
    EXPECT_EQ(font._shadow._shadowOffset.width, 5.0f);
    EXPECT_EQ(font._shadow._shadowOffset.height, 5.0f);
    EXPECT_EQ(font._shadow._shadowBlur, 1.0f);
    EXPECT_EQ(font._shadow._shadowOpacity, 1.0f);
    EXPECT_FALSE(font._stroke._strokeEnabled);

    push("{fontName = 7, fontSize = 20.9, fontAlignmentH = 2, shadowEnabled = false, shadowBlur = 3,"
         " strokeEnabled = true, strokeSize = 2, fontFillColor = {r = 1}}");
    ASSERT_TRUE(gx::luaval_to_fontdefinition(_luaState, -1, &font));
    // A number is accepted as the font name and becomes its text, unlike fontFilePath in the test
    // above, where a number gives an empty string.
    EXPECT_EQ(font._fontName, "7");
    EXPECT_EQ(font._fontSize, 20);
    EXPECT_EQ(font._alignment, gx::TextHAlignment::RIGHT);
    EXPECT_FALSE(font._shadow._shadowEnabled);
    EXPECT_EQ(font._shadow._shadowBlur, 3.0f); // read whenever shadowEnabled is present
    EXPECT_TRUE(font._stroke._strokeEnabled);
    EXPECT_EQ(font._stroke._strokeSize, 2.0f);
    // A colour that is absent altogether takes its own default, here 255 in blue, while a colour
    // table that lacks a component reads that component as 0, as the fill colour shows.
    EXPECT_EQ(font._stroke._strokeColor.b, 255);
    EXPECT_EQ(font._fontFillColor.r, 1);
    EXPECT_EQ(font._fontFillColor.g, 0);
    EXPECT_EQ(lua_gettop(_luaState), 2);
    _stack->clean();
}

TEST_F(ScriptValueConversionsTest, ValueContainersBothWays) {
    gx::ValueVector vector;
    push("{1, function() end, 'a'}");
    ASSERT_TRUE(gx::luaval_to_ccvaluevector(_luaState, -1, &vector));
    // The function is skipped without leaving a hole, so three entries give two and 'a' lands at
    // index 1.
    ASSERT_EQ(vector.size(), 2u);
    EXPECT_EQ(vector[0].getType(), gx::Value::Type::DOUBLE);
    EXPECT_EQ(vector[1].asString(), "a");

    gx::ValueMap map;
    push("{a = {1, 2}, b = {x = 1}, [3] = 'number key', c = true}");
    ASSERT_TRUE(gx::luaval_to_ccvaluemap(_luaState, -1, &map));
    // Four entries go in and three come out, because the number key 3 is dropped. A nested table
    // becomes a VECTOR or a MAP by its contents: {1, 2} against {x = 1}.
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map["a"].getType(), gx::Value::Type::VECTOR);
    EXPECT_EQ(map["b"].getType(), gx::Value::Type::MAP);
    EXPECT_EQ(map["c"].getType(), gx::Value::Type::BOOLEAN);

    gx::ValueMapIntKey intKeys;
    push("{['7'] = 'seven', ['x'] = 'none'}");
    ASSERT_TRUE(gx::luaval_to_ccvaluemapintkey(_luaState, -1, &intKeys));
    EXPECT_EQ(intKeys[7].asString(), "seven");
    EXPECT_EQ(intKeys[0].asString(), "none");

    // A table that holds itself ends in nothing rather than a native stack overflow.
    push("(function() local t = {} t[1] = t return t end)()");
    gx::ValueVector cyclic;
    EXPECT_TRUE(gx::luaval_to_ccvaluevector(_luaState, -1, &cyclic));
    _stack->clean();

    gx::ValueMapIntKey pushedKeys;
    pushedKeys[7] = gx::Value(3);
    gx::gxvaluemapintkey_to_luaval(_luaState, pushedKeys);
    // Integer keys are pushed as strings, so a script has to look up '7' and not 7, in line with
    // the string keys read above.
    EXPECT_EQ(describeTop(), "{string:7=number:3}");
    gx::ValueVector mixed{gx::Value(1), gx::Value(static_cast<unsigned char>(2)), gx::Value("x")};
    gx::gxvaluevector_to_luaval(_luaState, mixed);
    // The unsigned char value gets no entry, and the index does not advance for it, so "x" follows
    // as entry 2 and the list has no hole.
    EXPECT_EQ(describeTop(), "{number:1=number:1,number:2=string:x}");
    gx::ValueMap nested{{"list", gx::Value(mixed)}, {"none", gx::Value()}, {"f", gx::Value(2.5f)}};
    gx::gxvaluemap_to_luaval(_luaState, nested);
    EXPECT_EQ(describeTop(), "{string:f=number:2.5,string:list={number:1=number:1,number:2=string:x}}");
    EXPECT_EQ(lua_gettop(_luaState), 0);

    // Call arguments from 2 on.
    push("nil");
    push("'a'");
    push("{1}");
    gx::ValueVector arguments;
    // The 2 is the number of arguments, while reading starts at stack index 2, because a method
    // call has its self in slot 1, taken here by the nil. A count of 0 is refused.
    EXPECT_TRUE(gx::luavals_variadic_to_ccvaluevector(_luaState, 2, &arguments));
    EXPECT_EQ(arguments.size(), 2u);
    EXPECT_FALSE(gx::luavals_variadic_to_ccvaluevector(_luaState, 0, &arguments));
    _stack->clean();
}

class ValueProbe : public gx::Ref {};

// The legacy containers as text: [a,b] for arrays, {k=v} with sorted keys for dictionaries,
// s:, b:, d: for the boxes and "probe" for the one engine object the tests put in.
std::string describeObject(const gx::Ref* object, const gx::Ref* probe) {
    // The probe is compared by address first, since it is none of the container or box types and
    // would end as "?". A null object ends as "?" too, as long as probe itself is not null,
    // because dynamic_cast gives null for it. The walk has no depth limit of its own.
    if (object == probe)
        return "probe";
    if (const auto* array = dynamic_cast<const gx::__Array*>(object)) {
        std::string text = "[";
        for (ssize_t i = 0; i < array->count(); ++i)
            text += (i > 0 ? "," : "") + describeObject(array->getObjectAtIndex(i), probe);
        return text + "]";
    }
    if (const auto* dictionary = dynamic_cast<const gx::__Dictionary*>(object)) {
        std::vector<std::string> entries;
        for (const gx::DictElement* e = dictionary->firstElement(); e != nullptr; e = e->next())
            entries.push_back(std::string(e->getStrKey()) + "=" + describeObject(e->getObject(), probe));
        std::sort(entries.begin(), entries.end());
        std::string text = "{";
        for (std::size_t i = 0; i < entries.size(); ++i)
            text += (i > 0 ? "," : "") + entries[i];
        return text + "}";
    }
    if (const auto* string = dynamic_cast<const gx::__String*>(object))
        return "s:" + string->_string;
    if (const auto* truth = dynamic_cast<const gx::__Bool*>(object))
        return truth->getValue() ? "b:true" : "b:false";
    if (const auto* number = dynamic_cast<const gx::__Double*>(object)) {
        std::ostringstream text;
        text << "d:" << number->getValue();
        return text.str();
    }
    return "?";
}

TEST_F(ScriptValueConversionsTest, LegacyContainersFromTables) {
    auto* probe = new ValueProbe();
    _stack->pushObject(probe, "gx.Ref");
    ASSERT_TRUE(lua_isuserdata(_luaState, -1));
    lua_setglobal(_luaState, "probe");

    struct Case {
        const char* script;
        bool dictionary;     // luaval_to_dictionary, else luaval_to_array
        const char* written; // what the output holds afterwards; "untouched" or "null"
    };
    // In the second row {1, {x = 2}} has an entry 1 and becomes an array, and {y = {}} becomes an
    // empty dictionary, because its string key counts although the value yields nothing. {} and
    // {[2] = 5} have neither an entry 1 nor a string key and vanish. At the top level the readers
    // differ: a table without array entries leaves the array output untouched, while one without
    // string keys sets the dictionary output to null.
    const Case cases[] = {
        // Every kind of entry; functions and userdata that are no engine object are skipped.
        {"{1.5, 'a', true, probe, print, io.stdout, false}", false, "[d:1.5,s:a,b:true,probe,b:false]"},
        // A table is a dictionary when its entry 1 is nil, else an array; one that yields
        // no dictionary (no string key) is skipped.
        {"{{1, {x = 2}}, {y = {}}, {}, {[2] = 5}}", false, "[[d:1,{x=d:2}],{}]"},
        {"{}", false, "untouched"},
        {"{x = 1}", false, "untouched"}, // no array entries
        {"'x'", false, "untouched"},     // not a table: false
        // Number keys are skipped; a string key with a skipped value still makes the dictionary.
        {"{a = 1, b = {2, 3}, c = {}, [1] = 'one', [2.5] = 'x', f = print}", true, "{a=d:1,b=[d:2,d:3]}"},
        {"{f = print}", true, "{}"},
        {"{1, 2}", true, "null"},
        {"{}", true, "null"},
        {"7", true, "untouched"},
    };
    // These two mark an output that was not written, which null could not do, since null is itself
    // a result in the dictionary rows. They come from create and are autoreleased, so the pool
    // must not be cleared before the loop ends.
    gx::__Array* const untouchedArray = gx::__Array::create();
    gx::__Dictionary* const untouchedDictionary = gx::__Dictionary::create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        push(c.script);
        gx::Ref* out = nullptr;
        gx::Ref* untouched = nullptr;
        bool accepted = false;
        if (c.dictionary) {
            gx::__Dictionary* dictionary = untouchedDictionary;
            accepted = gx::luaval_to_dictionary(_luaState, -1, &dictionary);
            out = dictionary;
            untouched = untouchedDictionary;
        } else {
            gx::__Array* array = untouchedArray;
            accepted = gx::luaval_to_array(_luaState, -1, &array);
            out = array;
            untouched = untouchedArray;
        }
        // The return value says just that the input was a table. It is true even for the rows that
        // end in "untouched" or "null", so a caller has to check the pointer as well.
        EXPECT_EQ(accepted, lua_istable(_luaState, -1));
        const std::string written = out == untouched ? "untouched"
                                    : out == nullptr ? "null"
                                                     : describeObject(out, probe);
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(lua_gettop(_luaState), 1);
        _stack->clean();
    }
    EXPECT_EQ(probe->getReferenceCount(), 2u); // the first row's array still holds it
    // The containers made by the readers are autoreleased, so clearing the pool frees them and
    // drops the array's hold on the probe, from 2 to 1. The two marker objects go as well and must
    // not be used below.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(probe->getReferenceCount(), 1u);

    // A table that holds itself stops at the nesting limit.
    push("(function() local t = {} t[1] = t return t end)()");
    gx::__Array* cyclic = nullptr;
    EXPECT_TRUE(gx::luaval_to_array(_luaState, -1, &cyclic));
    EXPECT_NE(cyclic, nullptr);
    _stack->clean();
    // The script side forgets the object while it is still alive; the release that follows gives
    // up the last reference and destroys it.
    _stack->removeScriptObjectByObject(probe);
    probe->release();
}

TEST_F(ScriptValueConversionsTest, ScriptValuesPushDeepAndKeepObjectsAlive) {
    auto* probe = new ValueProbe();
    {
        gx::ScriptValueList list{gx::ScriptValue(1), gx::ScriptValue("two"),
                                 gx::ScriptValue(probe, "gx.Unknown")};
        gx::ScriptValueDict dict{{"b", gx::ScriptValue(true)}, {"a", gx::ScriptValue(list)}};
        gx::ScriptValue copy(dict);
        // One reference is the test's own. The others belong to list, to its copy inside dict and
        // to the deep copy held by copy, so 1 + 3 = 4. The temporaries of the initializers are
        // gone by now.
        EXPECT_EQ(probe->getReferenceCount(), 4u); // three lists hold it now
        copy = copy;
        _stack->pushLuaValue(copy);
        // An object of a type with no script class arrives as nil.
        EXPECT_EQ(describeTop(), "{string:a={number:1=number:1,number:2=string:two},string:b=boolean:true}");
    }
    // Leaving the block destroyed list, dict and copy, which gives back their three references.
    // Pushing the object of unknown type as nil kept none.
    EXPECT_EQ(probe->getReferenceCount(), 1u);
    probe->release();
    _stack->clean();
}

} // namespace
} // namespace gxtest
