/*
 * Gives scripts the hand-written sprite functions and two classes for outline polygons.
 * AutoPolygon generates a polygon record from an image file, the script owns that record, and
 * sprites can be created from it or have it set later. Sprite functions check their object,
 * convert the arguments and raise an error if one does not fit; the setters then return the sprite
 * for chaining. Registration creates the two polygon classes with their collectors and variables,
 * then adds the sprite functions to the sprite class.
 */
#include "scripting/LuaSpriteBindings.h"

#include <lua.hpp>
#include <tolua++.h>

#include <initializer_list>
#include <string>

#include "2d/AutoPolygon.h"
#include "2d/PolygonInfo.h"
#include "2d/Sprite.h"
#include "scripting/LuaBinding.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptValueConversions.h"

namespace gx {

namespace {

// These type names tie the checks and pushes below to the registered classes; a differing text
// would make tolua refuse the objects.
const char* const kSprite = "gx.Sprite";
const char* const kPolygonInfo = "gx.PolygonInfo";
const char* const kAutoPolygon = "gx.AutoPolygon";

// The polygon record at the index, null when it is none.
PolygonInfo* polygonAt(lua_State* L, int index) {
    // tolua_tousertype does not look at the type, so the check has to come before the cast.
    tolua_Error error;
    if (!tolua_isusertype(L, index, kPolygonInfo, 0, &error))
        return nullptr;
    return static_cast<PolygonInfo*>(tolua_tousertype(L, index, nullptr));
}

// Writes the output only after a successful conversion, so a caller's default survives a failure.
bool numberAt(lua_State* L, int index, float* out) {
    double value = 0.0;
    if (!luaval_to_number(L, index, &value))
        return false;
    *out = static_cast<float>(value);
    return true;
}

// Shared by the functions below for an argument of the wrong kind.
int spriteArgumentError(lua_State* L, const char* bindingName) {
    return bindingArgumentError(L, bindingName, nullptr);
}

// Picks the form by the argument count without the class table: none, a file name or polygon, or a
// file name with a rectangle.
int createSprite(lua_State* L) {
    const int count = lua_gettop(L) - 1;
    Sprite* sprite = nullptr;
    bool converted = true;
    if (count == 0) {
        sprite = Sprite::create();
    } else if (count == 1) {
        std::string filename;
        // Tests for a real string, so a number is not taken as a file name here; it goes on to the
        // polygon test and fails there.
        if (lua_type(L, 2) == LUA_TSTRING && luaval_to_std_string(L, 2, &filename))
            sprite = Sprite::create(filename);
        else if (PolygonInfo* info = polygonAt(L, 2))
            sprite = Sprite::create(*info);
        else
            converted = false;
    } else {
        // The table accepts at most two arguments, so this branch handles exactly two. The
        // rectangle is not read when the name fails.
        std::string filename;
        Rect rect;
        converted = luaval_to_std_string(L, 2, &filename) && luaval_to_rect(L, 3, &rect);
        if (converted)
            sprite = Sprite::create(filename, rect);
    }
    // One error serves both forms that take arguments. It gives the received count and 2 as the
    // expected one, even when the count was right and a type was wrong.
    if (!converted)
        return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d", "gx.Sprite:create",
                          count, 2);
    object_to_luaval(L, kSprite, sprite);
    return 1;
}

// Unlike the setters, this returns the boolean result of the initialisation, not the sprite.
int initWithPolygon(lua_State* L) {
    auto* sprite = luaval_to_self<Sprite>(L, kSprite, "lua_gx_Sprite_initWithPolygon");
    PolygonInfo* info = polygonAt(L, 2);
    if (!info)
        return spriteArgumentError(L, "lua_gx_Sprite_initWithPolygon");
    lua_pushboolean(L, sprite->initWithPolygon(*info));
    return 1;
}

// The record is passed by reference and stays with the script; nothing here takes it over or
// deletes it.
int setPolygonInfo(lua_State* L) {
    auto* sprite = luaval_to_self<Sprite>(L, kSprite, "lua_gx_Sprite_setPolygonInfo");
    PolygonInfo* info = polygonAt(L, 2);
    if (!info)
        return spriteArgumentError(L, "lua_gx_Sprite_setPolygonInfo");
    sprite->setPolygonInfo(*info);
    // Cuts the stack down to the sprite, which then becomes the result.
    lua_settop(L, 1);
    return 1;
}

// Takes the switch first and an integer of effect bits second; both have to convert before the
// sprite is touched.
int setEffectEnable(lua_State* L) {
    const char* binding = "lua_gx_Sprite_setEffectEnable";
    auto* sprite = luaval_to_self<Sprite>(L, kSprite, binding);
    bool enabled = false;
    int bits = 0;
    if (!luaval_to_boolean(L, 2, &enabled) || !luaval_to_int32(L, 3, &bits))
        return spriteArgumentError(L, binding);
    sprite->setEffectEnable(enabled, bits);
    lua_settop(L, 1);
    return 1;
}

// The rate is passed on unchanged; no range is enforced here.
int setEffectWhiteRate(lua_State* L) {
    const char* binding = "lua_gx_Sprite_setEffectWhiteRate";
    auto* sprite = luaval_to_self<Sprite>(L, kSprite, binding);
    float rate = 0.0f;
    if (!numberAt(L, 2, &rate))
        return spriteArgumentError(L, binding);
    sprite->setEffectWhiteRate(rate);
    lua_settop(L, 1);
    return 1;
}

using EdgeSetter = void (EffectBase::*)(const Color3B&, float, float);

// Width, colour, strength: the order scripts give them in.
int setEdge(lua_State* L, const char* binding, EdgeSetter setter) {
    // Shared by the four outline and glow functions, which differ in binding text and setter. A
    // script call with (2, colour, 0.5) reaches the setter as (colour, 2, 0.5).
    auto* sprite = luaval_to_self<Sprite>(L, kSprite, binding);
    float width = 0.0f;
    Color3B color;
    float strength = 0.0f;
    // All three values are read before the setter runs, so a bad one leaves the effect as it was.
    if (!numberAt(L, 2, &width) || !luaval_to_color3b(L, 3, &color) || !numberAt(L, 4, &strength))
        return spriteArgumentError(L, binding);
    (sprite->*setter)(color, width, strength);
    lua_settop(L, 1);
    return 1;
}

// The setter is a member of EffectBase, through which the sprite receives its effects.
int setEffectOutLine(lua_State* L) {
    return setEdge(L, "lua_gx_Sprite_setEffectOutLine", &EffectBase::setEffectOutLine);
}

int setEffectOutGlow(lua_State* L) {
    return setEdge(L, "lua_gx_Sprite_setEffectOutGlow", &EffectBase::setEffectOutGlow);
}

int setEffectOutGlowHigh(lua_State* L) {
    return setEdge(L, "lua_gx_Sprite_setEffectOutGlowHigh", &EffectBase::setEffectOutGlowHigh);
}

int setEffectOutGlowPCF(lua_State* L) {
    return setEdge(L, "lua_gx_Sprite_setEffectOutGlowPCF", &EffectBase::setEffectOutGlowPCF);
}

int setHSB(lua_State* L) {
    // Scripts call this setHSB; the longer text belongs to the binding name and is the same in the
    // table entry.
    const char* binding = "lua_gx_Sprite_lua_gx_Sprite_setHSB";
    auto* sprite = luaval_to_self<Sprite>(L, kSprite, binding);
    float hue = 0.0f, saturation = 0.0f, brightness = 0.0f;
    // Hue, saturation and brightness are all required, so one that fails to convert leaves the
    // sprite's colours unchanged.
    if (!numberAt(L, 2, &hue) || !numberAt(L, 3, &saturation) || !numberAt(L, 4, &brightness))
        return spriteArgumentError(L, binding);
    sprite->setHSB(hue, saturation, brightness);
    lua_settop(L, 1);
    return 1;
}

int setEffectBur(lua_State* L) {
    // Here too the table entry carries the same longer binding text, while scripts use
    // setEffectBur.
    const char* binding = "lua_gx_Sprite_lua_gx_Sprite_setEffectBur";
    auto* sprite = luaval_to_self<Sprite>(L, kSprite, binding);
    float amount = 0.0f;
    if (!numberAt(L, 2, &amount))
        return spriteArgumentError(L, binding);
    sprite->setEffectBur(amount);
    lua_settop(L, 1);
    return 1;
}

PolygonInfo* polygonSelf(lua_State* L) {
    // Makes no type check of its own and relies on the object() condition of the variable entries
    // in registerFunctions.
    return static_cast<PolygonInfo*>(tolua_tousertype(L, 1, nullptr));
}

// Runs when a script reads the variable "rect" of a record.
int getRect(lua_State* L) {
    rect_to_luaval(L, polygonSelf(L)->getRect());
    return 1;
}

int setRect(lua_State* L) {
    Rect rect;
    // An assignment cannot be refused here: a value that is no rectangle stores an empty default
    // one, and whatever the conversion had already filled in is dropped.
    if (!luaval_to_rect(L, 2, &rect))
        rect = Rect();
    polygonSelf(L)->setRect(rect);
    return 0;
}

int getFilename(lua_State* L) {
    const std::string& name = polygonSelf(L)->getFilename();
    // The length is passed explicitly, so the name is copied whole, without searching for a
    // terminating zero.
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

int setFilename(lua_State* L) {
    const int type = lua_type(L, 2);
    // A number is stored as its text; nil, tables and other types store an empty name instead of
    // raising an error.
    polygonSelf(L)->setFilename(type == LUA_TSTRING || type == LUA_TNUMBER ? lua_tostring(L, 2) : "");
    return 0;
}

// Called by the Lua collector for records registered with tolua_register_gc. It matches the new in
// generatePolygon.
int collectPolygonInfo(lua_State* L) {
    delete static_cast<PolygonInfo*>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

int collectAutoPolygon(lua_State* L) {
    delete static_cast<AutoPolygon*>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

// Takes a file name and, optionally, a rectangle, epsilon and threshold, in that order.
int generatePolygon(lua_State* L) {
    const char* binding = "lua_gx_AutoPolygon_generatePolygon";
    const int count = lua_gettop(L) - 1;
    std::string filename;
    // The default rectangle, 2.0 and 0.05 apply to arguments left out.
    Rect rect;
    float epsilon = 2.0f;
    float threshold = 0.05f;
    // Each optional argument is read only when the count reaches it. With three arguments the
    // rectangle and epsilon are read, and the threshold stays 0.05.
    if (!luaval_to_std_string(L, 2, &filename) || (count >= 2 && !luaval_to_rect(L, 3, &rect)) ||
        (count >= 3 && !numberAt(L, 4, &epsilon)) || (count >= 4 && !numberAt(L, 5, &threshold)))
        return spriteArgumentError(L, binding);
    // The result is moved to the heap because the script object outlives this call.
    auto* info = new PolygonInfo(AutoPolygon::generatePolygon(filename, rect, epsilon, threshold));
    // The script owns the record; its collection deletes it.
    tolua_pushusertype(L, info, kPolygonInfo);
    // Marks the object on top for collection; without it the class collector would not run for the
    // record and its memory would stay allocated.
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

// A class table of its own with a collector, for objects the script owns.
void beginOwnedClass(lua_State* L, const char* name, const char* type, lua_CFunction collector) {
    // Leaves three tables on the stack: the globals, "gx" and the class table on top. Code that
    // fills the class works on that top table, and endOwnedClass has to follow.
    tolua_usertype(L, type);
    lua_getglobal(L, "_G"); // the module functions work on the table on top
    tolua_module(L, "gx", 0);
    tolua_beginmodule(L, "gx");
    tolua_cclass(L, name, type, "", nullptr);
    tolua_beginmodule(L, name);
    // The collector goes into the class table just opened, so this has to come after the second
    // beginmodule.
    LuaBinding::setCollector(L, collector);
}

// Undoes beginOwnedClass: two endmodule calls close the class and "gx", and the pop removes the
// globals.
void endOwnedClass(lua_State* L) {
    tolua_endmodule(L);
    tolua_endmodule(L);
    lua_pop(L, 1);
}

// Fills the variable table under key (".get" or ".set") of the class table on top.
void addVariables(lua_State* L, const char* key, const char* type,
                  std::initializer_list<LuaFunction> functions) {
    lua_pushstring(L, key);
    // The raw read looks in this class table alone and bypasses the metamethods tolua installs for
    // lookups.
    lua_rawget(L, -2);
    // An existing variable table is extended, so its other variables stay; a new one is made when
    // there is none.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushstring(L, key);
        // The store consumes one reference, so the table is duplicated first and stays on top for
        // the loop. At that point the class table lies at -4, below the table, the key and the
        // copy.
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    for (const LuaFunction& function : functions) {
        lua_pushstring(L, function.name);
        LuaBinding::push(L, function, type);
        // Below the name and the function, the variable table is at -3; a variable of the same
        // name is replaced.
        lua_rawset(L, -3);
    }
    // Removes the variable table, so the class table is on top again for the next call.
    lua_pop(L, 1);
}

constexpr LuaCountText N2 = LuaCountText::N2;

// The mask 0b111 lets create take 0, 1 or 2 arguments. In the other entries the count leaves out
// the sprite, and the binding text matches the one in the function body.
const LuaFunction kSpriteFunctions[] = {
    LuaFunction("create", createSprite).onTable().counts(0b111, 2, "gx.Sprite:create", LuaCountText::N4),
    LuaFunction("initWithPolygon", initWithPolygon)
        .object("cobj", "lua_gx_Sprite_initWithPolygon")
        .count(1, "gx.Sprite:initWithPolygon", N2),
    LuaFunction("setPolygonInfo", setPolygonInfo)
        .object("cobj", "lua_gx_Sprite_setPolygonInfo")
        .count(1, "gx.Sprite:setPolygonInfo", N2),
    LuaFunction("setEffectEnable", setEffectEnable)
        .object("cobj", "lua_gx_Sprite_setEffectEnable")
        .count(2, "gx.Sprite:setEffectEnable", N2),
    LuaFunction("setEffectWhiteRate", setEffectWhiteRate)
        .object("cobj", "lua_gx_Sprite_setEffectWhiteRate")
        .count(1, "gx.Sprite:setEffectWhiteRate", N2),
    LuaFunction("setEffectOutLine", setEffectOutLine)
        .object("cobj", "lua_gx_Sprite_setEffectOutLine")
        .count(3, "gx.Sprite:setEffectOutLine", N2),
    LuaFunction("setEffectOutGlow", setEffectOutGlow)
        .object("cobj", "lua_gx_Sprite_setEffectOutGlow")
        .count(3, "gx.Sprite:setEffectOutGlow", N2),
    LuaFunction("setEffectOutGlowHigh", setEffectOutGlowHigh)
        .object("cobj", "lua_gx_Sprite_setEffectOutGlowHigh")
        .count(3, "gx.Sprite:setEffectOutGlowHigh", N2),
    LuaFunction("setEffectOutGlowPCF", setEffectOutGlowPCF)
        .object("cobj", "lua_gx_Sprite_setEffectOutGlowPCF")
        .count(3, "gx.Sprite:setEffectOutGlowPCF", N2),
    LuaFunction("setHSB", setHSB)
        .object("cobj", "lua_gx_Sprite_lua_gx_Sprite_setHSB")
        .count(3, "gx.Sprite:lua_gx_Sprite_setHSB", N2),
    LuaFunction("setEffectBur", setEffectBur)
        .object("cobj", "lua_gx_Sprite_lua_gx_Sprite_setEffectBur")
        .count(1, "gx.Sprite:lua_gx_Sprite_setEffectBur", N2),
};

} // namespace

void LuaSpriteBindings::registerFunctions(lua_State* L) {
    // The record class needs its collector before scripts can receive records from
    // generatePolygon.
    beginOwnedClass(L, "PolygonInfo", kPolygonInfo, collectPolygonInfo);
    addVariables(
        L, ".get", kPolygonInfo,
        {LuaFunction("rect", getRect).object("self", "lua_gx_get_PolygonInfo_rect", true),
         LuaFunction("filename", getFilename).object("self", "lua_gx_get_PolygonInfo_filename", true)});
    // Reading and assigning use separate tables, so each variable is listed once under each key.
    addVariables(
        L, ".set", kPolygonInfo,
        {LuaFunction("rect", setRect).object("self", "lua_gx_set_PolygonInfo_rect", true),
         LuaFunction("filename", setFilename).object("self", "lua_gx_set_PolygonInfo_filename", true)});
    endOwnedClass(L);

    beginOwnedClass(L, "AutoPolygon", kAutoPolygon, collectAutoPolygon);
    // The mask 0b11110 accepts 1 to 4 arguments: the file name alone up to all four.
    static const LuaFunction generator[] = {
        LuaFunction("generatePolygon", generatePolygon)
            .onTable()
            .counts(0b11110, 1, "gx.AutoPolygon:generatePolygon", LuaCountText::N3)};
    // The class table is still on top here, between the begin and end calls, so -1 refers to it.
    LuaBinding::registerInTable(L, -1, generator);
    endOwnedClass(L);

    // The sprite class is not created here, unlike the two above; the functions are added to it by
    // type name.
    LuaBinding::registerInClass(L, kSprite, kSpriteFunctions);
}

} // namespace gx
