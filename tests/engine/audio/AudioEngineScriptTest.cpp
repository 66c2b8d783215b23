#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "base/AutoreleasePool.h"
#include "engine/audio/AudioTestSupport.h"
#include "scripting/LuaAudioEngine.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaStack.h"

using gx::experimental::AudioEngine;

namespace {

// "gxexp.AudioEngine" and "gxexp.AudioProfile" as a script sees them.
class AudioScript : public audiotest::AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        L = gx::LuaEngine::getInstance()->getLuaStack()->getLuaState();
        gx::registerAudioEngineManualBindings(L);
        tone = audiotest::makeTone(folder, "tone.wav", 22050, 1, "0.2");
        lua_pushlstring(L, tone.data(), tone.size());
        lua_setglobal(L, "tone");
        ASSERT_EQ(run("results = {}\n"
                      "function record(...)\n"
                      "  local parts = {}\n"
                      "  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end\n"
                      "  results[#results + 1] = table.concat(parts, ' ')\n"
                      "end"),
                  "");
    }
    void TearDown() override {
        AudioFixture::TearDown();
        delete gx::LuaEngine::getInstance();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    }

    // Runs the chunk; the error text, or empty.
    std::string run(const std::string& code) {
        if (luaL_loadstring(L, code.c_str()) == 0 && lua_pcall(L, 0, 0, 0) == 0)
            return "";
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        return message;
    }
    std::string global(const char* expression) {
        run(std::string("value = tostring(") + expression + ")");
        lua_getglobal(L, "value");
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }

    lua_State* L = nullptr;
    std::string tone;
};

TEST_F(AudioScript, PreloadReportsTheDecodeToItsHandler) {
    // The decode may finish before the handler is added; then it runs at once.
    ASSERT_EQ(run("back = gxexp.AudioEngine:preload(tone, record)\nearly = #results == 1"), "");
    EXPECT_EQ(global("back == gxexp.AudioEngine"), global("not early"));
    ASSERT_TRUE(pumpUntil([&] { return global("#results") == "1"; }));
    EXPECT_EQ(global("results[1]"), "true");
    for (int i = 0; i < 10; ++i)
        pump();
    EXPECT_EQ(global("#results"), "1");

    // A ready cache and a missing file answer before the call returns, which empties its
    // stack: the call then gives nil.
    ASSERT_EQ(run("back = gxexp.AudioEngine:preload(tone, record)"), "");
    EXPECT_EQ(global("results[2]"), "true");
    EXPECT_EQ(global("back"), "nil");
    ASSERT_EQ(run("back = gxexp.AudioEngine:preload('missing.ogg', record)"), "");
    EXPECT_EQ(global("results[3]"), "false");
    ASSERT_EQ(run("back = gxexp.AudioEngine:preload(tone)"), "");
    EXPECT_EQ(global("back == gxexp.AudioEngine"), "true");
    EXPECT_EQ(global("#results"), "3");

    const std::string expected =
        "gxexp.AudioEngine:preload has wrong number of arguments: %d, was expecting 1";
    for (const auto& [code, count] : {std::pair<const char*, int>{"gxexp.AudioEngine:preload()", 0},
                                      {"gxexp.AudioEngine:preload({})", 1},
                                      {"gxexp.AudioEngine:preload(tone, record, 3)", 3}}) {
        const std::string error = run(code);
        char text[128];
        std::snprintf(text, sizeof text, expected.c_str(), count);
        EXPECT_NE(error.find(text), std::string::npos) << code << ": " << error;
        EXPECT_EQ(error.back(), expected.back()) << code;
    }
}

TEST_F(AudioScript, TheFinishHandlerRunsOnceWithIdAndPath) {
    ASSERT_EQ(run("id = gxexp.AudioEngine:play2d(tone)\n"
                  "gxexp.AudioEngine:setFinishCallback(id, record)\n"
                  "stopped = gxexp.AudioEngine:play2d(tone, true)\n"
                  "gxexp.AudioEngine:setFinishCallback(stopped, record)"),
              "");
    const std::string id = global("id");
    ASSERT_NE(id, "-1");
    ASSERT_TRUE(pumpUntil([&] { return global("#results") == "1"; }));
    EXPECT_EQ(global("results[1]"), id + " " + tone);
    ASSERT_EQ(run("gxexp.AudioEngine:stop(stopped)\n"
                  "gxexp.AudioEngine:setFinishCallback(id, record)"), // already ended: nothing
              "");
    for (int i = 0; i < 20; ++i)
        pump();
    EXPECT_EQ(global("#results"), "1");
    EXPECT_NE(
        run("gxexp.AudioEngine:setFinishCallback(id)")
            .find("gxexp.AudioEngine:setFinishCallback has wrong number of arguments: 1, was expecting 2\n "),
        std::string::npos);
}

TEST_F(AudioScript, ProfileFieldsReadAndWriteThePolicy) {
    ASSERT_EQ(run("p = gxexp.AudioEngine:getDefaultProfile()\n"
                  "p.maxInstances = 3\n"
                  "p.minDelay = 0.25\n"
                  "p.name = 12"),
              "");
    const gx::experimental::AudioProfile* profile = AudioEngine::getDefaultProfile();
    EXPECT_EQ(profile->maxInstances, 3u);
    EXPECT_DOUBLE_EQ(profile->minDelay, 0.25);
    EXPECT_EQ(profile->name, "12");
    EXPECT_EQ(global("p.maxInstances .. ' ' .. p.minDelay .. ' ' .. p.name"), "3 0.25 12");
    ASSERT_EQ(run("p.minDelay = 0\n"
                  "ids = {}\n"
                  "for i = 1, 4 do ids[i] = gxexp.AudioEngine:play2d(tone, true, 1.0, p) end"),
              "");
    EXPECT_NE(global("ids[3]"), "-1");
    EXPECT_EQ(global("ids[4]"), "-1");

    // A profile field read through something that is not a profile.
    const std::string error = run("local get = getmetatable(p)['.get'].name\nget(nil)");
    EXPECT_NE(error.find("invalid 'self' in function 'lua_get_AudioProfile_name'\n"), std::string::npos)
        << error;
}

} // namespace
