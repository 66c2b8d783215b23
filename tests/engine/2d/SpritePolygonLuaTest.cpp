/*
 * Runs small Lua scripts against a live scene and checks from C++ what they did to polygon
 * records, polygon sprites and sprite effects. SetUp writes an image and publishes its path and
 * the running scene as the Lua globals file and stage. Scripts give their sprites names and add
 * them to stage, and sprite() finds them again by name. Chunks that should work go through run(),
 * chunks that should fail go through errorOf(), whose text is compared in full with a table.
 */
#include <lua.hpp>

#include <string>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "engine/2d/SpriteTestSupport.h"
#include "host/surface/PngImage.h"
#include "renderer/EffectBase.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaStack.h"
#include "support/TempFolder.h"

using gx::Sprite;

// Scripts reach polygon sprites, the polygon generator and the sprite effects.
class SpritePolygonLuaTest : public SpriteGLTest {
protected:
    void SetUp() override {
        SpriteGLTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so the failure has to be
        // asked for here before director is used.
        if (HasFatalFailure())
            return;
        host::Pixels pixels; // 16 x 16, solid in the left half
        pixels.width = 16;
        pixels.height = 16;
        // i % 16 is the column: pixel 23 is column 7 of row 1 and solid, pixel 24 is column 8 and
        // clear.
        for (int i = 0; i < 16 * 16; ++i)
            pixels.rgba.insert(pixels.rgba.end(),
                               {255, 0, 0, static_cast<std::uint8_t>(i % 16 < 8 ? 255 : 0)});
        ASSERT_TRUE(host::PngImage::write(folder / "half.png", pixels));
        L = gx::LuaEngine::getInstance()->getLuaStack()->getLuaState();
        // Lua keeps its own copy of the string, so the temporary path may die at the end of this
        // statement.
        lua_pushstring(L, (folder / "half.png").c_str());
        lua_setglobal(L, "file");
        // The scene runs and draws one frame before the script asks for the running scene. stage
        // and this pointer must name the same node, because scripts add children to the one and
        // sprite() searches the other.
        scene = gx::Scene::create();
        director->runWithScene(scene);
        director->drawScene();
        run("stage = gx.Director:getInstance():getRunningScene()");
    }
    // L was obtained from this engine, so nothing may use it once the engine is deleted.
    void TearDown() override {
        delete gx::LuaEngine::getInstance();
        SpriteGLTest::TearDown();
    }

    // A failing chunk leaves its message on top of the stack, where the assertion reads it. The
    // assertion ends only run() itself, so the calling test carries on with its next statement
    // after a failure.
    void run(const std::string& code) {
        ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
        lua_settop(L, 0);
    }
    // The error text without the position the runtime puts in front of formatted ones.
    std::string errorOf(const std::string& code) {
        // The placeholder equals none of the expected texts, so a chunk that unexpectedly succeeds
        // fails its comparison.
        if (luaL_dostring(L, code.c_str()) == 0)
            return "(no error)";
        // The text is copied first, because Lua guarantees the pointer only while the value is on
        // the stack.
        std::string text = lua_tostring(L, -1);
        lua_settop(L, 0);
        // The cases are one-line chunks, so a prefix ends in "]:1: ", five characters long:
        // [string "f()"]:1: bad becomes bad. A position inside the message ends in "]:1)" and does
        // not match, so it stays.
        const std::size_t position = text.find("]:1: ");
        return position == std::string::npos ? text : text.substr(position + 5);
    }
    // A child of another type comes back as null through the cast, so test for null before using a
    // name that may be missing.
    Sprite* sprite(const char* name) { return dynamic_cast<Sprite*>(scene->getChildByName(name)); }

    testsupport::TempFolder folder;
    lua_State* L = nullptr;
    gx::Scene* scene = nullptr;
};

// The record reaches sprites by create, setPolygonInfo and initWithPolygon. Only then does the
// script overwrite its fields, drop it and collect garbage, so the C++ checks below read meshes
// that must not depend on the Lua record.
TEST_F(SpritePolygonLuaTest, PolygonRecordsAndPolygonSprites) {
    // The asserts fix how loose values convert: a table without height is accepted for create, a
    // rect set to 5 reads back as all zeros, and a filename set to 12 becomes "12", while a table
    // becomes an empty string.
    run(R"(
        local info = gx.AutoPolygon:generatePolygon(file)
        assert(tolua.type(info) == "gx.PolygonInfo", tolua.type(info))
        assert(info.filename == file)
        local r = info.rect
        assert(r.x == 0 and r.y == 0 and r.width == 16 and r.height == 16)
        local s = gx.Sprite:create(info)
        s:setName("mesh")
        stage:addChild(s)
        local q = gx.Sprite:create(file, {x = 0, y = 0, width = 4})
        assert(q:setPolygonInfo(info) == q)
        q:setName("given")
        stage:addChild(q)
        local p = gx.Sprite:create()
        assert(p:initWithPolygon(info) == true)

        info.rect = {x = 1, y = 2, width = 3, height = 4}
        r = info.rect
        assert(r.x == 1 and r.y == 2 and r.width == 3 and r.height == 4)
        info.rect = 5
        r = info.rect
        assert(r.x == 0 and r.y == 0 and r.width == 0 and r.height == 0)
        info.filename = 12
        assert(info.filename == "12")
        info.filename = {}
        assert(info.filename == "")
        info = nil
        collectgarbage()
    )");
    for (const char* name : {"mesh", "given"}) {
        ASSERT_NE(sprite(name), nullptr) << name;
        EXPECT_EQ(sprite(name)->getRenderMode(), Sprite::RenderMode::POLYGON) << name;
        EXPECT_GT(sprite(name)->getPolygonInfo().getTrianglesCount(), 0u) << name;
    }
    // The full image width, not the 8 solid columns, and unaffected by the script's later changes
    // to info.rect.
    EXPECT_EQ(sprite("mesh")->getContentSize().width, 16);

    struct Case {
        const char* code;
        const char* text;
    };
    // Texts are matched to the last character, trailing spaces and newlines included. Counts leave
    // out self, so a call with ':' and empty brackets reports 0. Messages with a position quote
    // the chunk itself, so a change to code needs the same change in text; Lua shortens long
    // chunks with "...". Fetching a setter with rawget from '.set' lets a case pass nil as self.
    const Case cases[] = {
        {"gx.AutoPolygon:generatePolygon()",
         "gx.AutoPolygon:generatePolygon has wrong number of arguments: 0, was expecting 1\n "},
        {"gx.AutoPolygon:generatePolygon(file, 5)",
         "invalid arguments in function 'lua_gx_AutoPolygon_generatePolygon': gx.AutoPolygon:generatePolygon "
         "got (string, number) ([string \"gx.AutoPolygon:generatePolygon(file, 5)\"]:1)"},
        {"gx.AutoPolygon:generatePolygon(file, {}, 'x')",
         "invalid arguments in function 'lua_gx_AutoPolygon_generatePolygon': gx.AutoPolygon:generatePolygon "
         "got (string, table, string) ([string \"gx.AutoPolygon:generatePolygon(file, {}, 'x')\"]:1)"},
        {"rawget(gx.PolygonInfo, '.set').rect(nil, {})",
         "invalid 'self' in function 'lua_gx_set_PolygonInfo_rect'\ngx.PolygonInfo:rect called on nil, not a "
         "gx.PolygonInfo (call it with ':') ([string \"rawget(gx.PolygonInfo, '.set').rect(nil, {})\"]:1)"},
        {"rawget(gx.PolygonInfo, '.set').filename(nil, 'a')",
         "invalid 'self' in function 'lua_gx_set_PolygonInfo_filename'\ngx.PolygonInfo:filename called on "
         "nil, not a gx.PolygonInfo (call it with ':') ([string \"rawget(gx.PolygonInfo, "
         "'.set').filename(nil, ...\"]:1)"},
        // A number where the rectangle goes: the count text although two arguments came.
        {"gx.Sprite:create(file, 5)", "gx.Sprite:create has wrong number of arguments: 2, was expecting 2"},
        {"gx.Sprite:create(5)", "gx.Sprite:create has wrong number of arguments: 1, was expecting 2"},
        {"gx.Sprite:create(file, {}, 1)",
         "gx.Sprite:create has wrong number of arguments: 3, was expecting 2"},
        {"gx.Sprite:create():setPolygonInfo(5)",
         "invalid arguments in function 'lua_gx_Sprite_setPolygonInfo': gx.Sprite:setPolygonInfo got "
         "(number) ([string \"gx.Sprite:create():setPolygonInfo(5)\"]:1)"},
        {"gx.Sprite:create():initWithPolygon()",
         "gx.Sprite:initWithPolygon has wrong number of arguments: 0, was expecting 1 \n"},
        {"gx.Sprite.setPolygonInfo(nil, 1)",
         "invalid 'cobj' in function 'lua_gx_Sprite_setPolygonInfo': gx.Sprite:setPolygonInfo called on nil, "
         "not a gx.Sprite (call it with ':') ([string \"gx.Sprite.setPolygonInfo(nil, 1)\"]:1)"},
    };
    // Expectations do not stop the loop, so one run shows each case that differs, labelled with
    // its code.
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.code), c.text) << c.code;
}

TEST_F(SpritePolygonLuaTest, EffectSettersReachTheSprite) {
    run(R"(
        local s = gx.Sprite:create(file)
        s:setName("s")
        stage:addChild(s)
        assert(s:setHSB(0.5, 1, 1) == s)
        assert(s:setEffectOutLine(2, {r = 255}, 1) == s)
    )");
    EXPECT_TRUE(sprite("s")->isEffectEnabled(gx::EffectBase::EFFECT_EDGE));
    // The local s ended with the previous chunk, so the sprite is looked up again by name. Setting
    // the outer glow switches off the edge effect that the outline had switched on.
    run("stage:getChildByName('s'):setEffectOutGlow(0.05, {g = 255}, 1)");
    EXPECT_FALSE(sprite("s")->isEffectEnabled(gx::EffectBase::EFFECT_EDGE));
    run(R"(
        local s = stage:getChildByName('s')
        assert(s:setEffectEnable(true, 2) == s)
        assert(s:setEffectWhiteRate(0.25) == s)
        assert(s:setEffectOutGlowHigh(3, {}, 1) == s and s:setEffectOutGlowPCF(3, {}, 1) == s)
        assert(s:setEffectBur(0.5) == s)
    )");
    EXPECT_TRUE(sprite("s")->isEffectEnabled(gx::EffectBase::EFFECT_WHITE));
    // 0.25 has an exact binary form, so it passes from Lua's number to the float unchanged.
    EXPECT_FLOAT_EQ(sprite("s")->getEffectWhiteRate(), 0.25f);

    // Each case is a chunk of its own and needs this lookup. It also takes up room in the quoted
    // chunk name, which is why the expected texts break off at "s:setEffe...".
    const char* prefix = "local s = stage:getChildByName('s') ";
    struct Case {
        const char* code;
        const char* text;
    };
    // Wrong counts and wrong types give different messages: setHSB(1, 2) reports 2 arguments,
    // while setHSB(1, 2, 'x') lists the types it got. The function names inside the texts differ
    // in form between setters and must be kept as they are.
    const Case cases[] = {
        {"s:setHSB(1, 2)",
         "gx.Sprite:lua_gx_Sprite_setHSB has wrong number of arguments: 2, was expecting 3 \n"},
        {"s:setHSB(1, 2, 'x')",
         "invalid arguments in function 'lua_gx_Sprite_lua_gx_Sprite_setHSB': gx.Sprite:lua_gx_Sprite_setHSB "
         "got (number, number, string) ([string \"local s = stage:getChildByName('s') s:setHSB(...\"]:1)"},
        {"s:setEffectBur()",
         "gx.Sprite:lua_gx_Sprite_setEffectBur has wrong number of arguments: 0, was expecting 1 \n"},
        {"s:setEffectEnable(1, 2)",
         "invalid arguments in function 'lua_gx_Sprite_setEffectEnable': gx.Sprite:setEffectEnable got "
         "(number, number) ([string \"local s = stage:getChildByName('s') s:setEffe...\"]:1)"},
        {"s:setEffectWhiteRate('x')",
         "invalid arguments in function 'lua_gx_Sprite_setEffectWhiteRate': gx.Sprite:setEffectWhiteRate got "
         "(string) ([string \"local s = stage:getChildByName('s') s:setEffe...\"]:1)"},
        {"s:setEffectOutLine(2, 5, 1)",
         "invalid arguments in function 'lua_gx_Sprite_setEffectOutLine': gx.Sprite:setEffectOutLine got "
         "(number, number, number) ([string \"local s = stage:getChildByName('s') s:setEffe...\"]:1)"},
        {"s:setEffectOutGlowPCF(2, {})",
         "gx.Sprite:setEffectOutGlowPCF has wrong number of arguments: 2, was expecting 3 \n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(std::string(prefix) + c.code), c.text) << c.code;
}
