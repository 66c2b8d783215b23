/*
 * Gives scripts one createWithTTF that makes a label either from a font file name or from a
 * configuration table. The font file form is tried first and pushes the label itself when the
 * arguments fit. Otherwise the arguments are read as configuration, text, alignment and line
 * width. Arguments that fit neither form return no value, which a script reads as nil. Stack index
 * 1 holds the class table, so the script's own arguments start at 2.
 */
#include "scripting/LuaLabelBindings.h"

#include <lua.hpp>

#include <string>

#include "2d/Label.h"
#include "2d/TTFConfig.h"
#include "scripting/LuaBinding.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptValueConversions.h"

namespace gx {

namespace {

// A number field read as an integer; the fallback for anything else.
int intField(lua_State* L, int table, const char* key, int fallback) {
    lua_getfield(L, table, key);
    int value = fallback;
    // lua_type is strict, so a numeric string such as "12" gives the fallback and is not
    // converted.
    if (lua_type(L, -1) == LUA_TNUMBER)
        luaval_to_int32(L, -1, &value);
    lua_pop(L, 1);
    return value;
}

// The configuration table: missing or mistyped fields take the conversion's defaults,
// the style flags stay off.
bool readTTFConfig(lua_State* L, int index, TTFConfig* config) {
    if (lua_type(L, index) != LUA_TTABLE)
        return false;
    // lua_getfield pushes a value, which would shift what a negative index means, so the index is
    // made absolute first: -1 with 5 values on the stack becomes 5 + -1 + 1 = 5.
    const int table = index > 0 ? index : lua_gettop(L) + index + 1;
    lua_getfield(L, table, "fontFilePath");
    config->fontFilePath = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    config->fontSize = float(intField(L, table, "fontSize", 0));
    config->glyphs = GlyphCollection(intField(L, table, "glyphs", int(GlyphCollection::PRINTABLE_ASCII)));
    lua_getfield(L, table, "customGlyphs");
    config->customGlyphs = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    lua_getfield(L, table, "distanceFieldEnabled");
    config->distanceFieldEnabled = lua_type(L, -1) == LUA_TBOOLEAN && lua_toboolean(L, -1);
    lua_pop(L, 1);
    config->outlineSize = intField(L, table, "outlineSize", 0);
    return true;
}

int optionalInt(lua_State* L, int index, int fallback) {
    int value = fallback;
    if (lua_gettop(L) >= index)
        luaval_to_int32(L, index, &value);
    return value;
}

// Text, font file and size, then optional dimensions and alignments; false when the
// arguments are not of that form.
bool createFromFontFile(lua_State* L) {
    const int count = lua_gettop(L);
    // Three to six arguments plus the class table. A configuration table at index 2 fails the
    // string test, which sends the call on to the other form.
    if (count < 4 || count > 7 || lua_type(L, 1) != LUA_TTABLE || lua_type(L, 2) != LUA_TSTRING ||
        lua_type(L, 3) != LUA_TSTRING || lua_type(L, 4) != LUA_TNUMBER)
        return false;
    Size dimensions;
    // A nil can hold the place of the dimensions, so that alignments may follow while the Size
    // stays as constructed.
    if (count >= 5 && !lua_isnil(L, 5) && !luaval_to_size(L, 5, &dimensions))
        return false;
    for (int i = 6; i <= count; ++i)
        if (lua_type(L, i) != LUA_TNUMBER)
            return false;
    const auto h = TextHAlignment(optionalInt(L, 6, 0));
    const auto v = TextVAlignment(optionalInt(L, 7, 0));
    Label* label = Label::createWithTTF(lua_tostring(L, 2), lua_tostring(L, 3), float(lua_tonumber(L, 4)),
                                        dimensions, h, v);
    object_to_luaval(L, "gx.Label", label);
    return true;
}

int createWithTTF(lua_State* L) {
    if (createFromFontFile(L))
        return 1;
    const int count = lua_gettop(L);
    if (count < 3 || count > 5)
        return 0;
    TTFConfig config;
    std::string text;
    if (!readTTFConfig(L, 2, &config) || !luaval_to_std_string(L, 3, &text))
        return 0;
    // An omitted alignment is 1 here, while the font file form uses 0.
    const auto h = TextHAlignment(optionalInt(L, 4, 1));
    const int maxLineWidth = optionalInt(L, 5, 0);
    object_to_luaval(L, "gx.Label", Label::createWithTTF(config, text, h, maxLineWidth));
    return 1;
}

// Two to six arguments after the class table.
constexpr std::uint32_t kTwoToSix = 0b1111100;

const LuaFunction kLabelFunctions[] = {
    LuaFunction("createWithTTF", createWithTTF)
        .onTable()
        .counts(kTwoToSix, 2, "gx.Label:createWithTTF", LuaCountText::N3),
};

} // namespace

void LuaLabelBindings::registerFunctions(lua_State* L) {
    LuaBinding::registerInClass(L, "gx.Label", kLabelFunctions);
}

} // namespace gx
