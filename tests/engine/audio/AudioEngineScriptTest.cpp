#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <utility>

#include "engine/audio/AudioTestSupport.h"
#include "base/ScriptEngineHolder.h"
#include "scripting/LuaAudioEngine.h"

using gx::experimental::AudioEngine;

namespace {

// "gxexp.AudioEngine" and "gxexp.AudioProfile" as a script sees them.
class AudioScript : public audiotest::AudioScriptFixture {
protected:
    void SetUp() override {
        AudioScriptFixture::SetUp();
        startScripts("0.2");
        gx::registerAudioEngineManualBindings(L);
        ASSERT_EQ(run("results = {}\n"
                      "function record(...)\n"
                      "  local parts = {}\n"
                      "  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end\n"
                      "  results[#results + 1] = table.concat(parts, ' ')\n"
                      "end"),
                  "");
    }
};

TEST_F(AudioScript, PreloadReportsTheDecodeToItsHandler) {
    // The decode may finish before the handler is added; then it runs at once.
    ASSERT_EQ(run("back = gxexp.AudioEngine:preload(tone, record)\nearly = #results == 1"), "");
    EXPECT_EQ(value("back == gxexp.AudioEngine"), value("not early"));
    ASSERT_TRUE(pumpUntil([&] { return value("#results") == "1"; }));
    EXPECT_EQ(value("results[1]"), "true");
    for (int i = 0; i < 10; ++i)
        pump();
    EXPECT_EQ(value("#results"), "1");

    // A ready cache and a missing file answer before the call returns, which empties its
    // stack: the call then gives nil.
    ASSERT_EQ(run("back = gxexp.AudioEngine:preload(tone, record)"), "");
    EXPECT_EQ(value("results[2]"), "true");
    EXPECT_EQ(value("back"), "nil");
    ASSERT_EQ(run("back = gxexp.AudioEngine:preload('missing.ogg', record)"), "");
    EXPECT_EQ(value("results[3]"), "false");
    ASSERT_EQ(run("back = gxexp.AudioEngine:preload(tone)"), "");
    EXPECT_EQ(value("back == gxexp.AudioEngine"), "true");
    EXPECT_EQ(value("#results"), "3");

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
    const std::string id = value("id");
    ASSERT_NE(id, "-1");
    ASSERT_TRUE(pumpUntil([&] { return value("#results") == "1"; }));
    EXPECT_EQ(value("results[1]"), id + " " + tone);
    ASSERT_EQ(run("gxexp.AudioEngine:stop(stopped)\n"
                  "gxexp.AudioEngine:setFinishCallback(id, record)"), // already ended: nothing
              "");
    for (int i = 0; i < 20; ++i)
        pump();
    EXPECT_EQ(value("#results"), "1");
    EXPECT_NE(
        run("gxexp.AudioEngine:setFinishCallback(id)")
            .find("gxexp.AudioEngine:setFinishCallback has wrong number of arguments: 1, was expecting 2\n "),
        std::string::npos);
}

// A finish handler that never runs is let go of all the same: one replaced, one set on an
// instance that has ended, one whose instance is stopped.
TEST_F(AudioScript, FinishHandlersThatNeverRunAreLetGo) {
    const auto kept = [&] {
        return value(
            "(function() local n = 0 for _ in pairs(debug.getregistry().toluafix_refid_function_mapping) "
            "do n = n + 1 end return n end)()");
    };
    ASSERT_EQ(run("looping = gxexp.AudioEngine:play2d(tone, true)\nended = gxexp.AudioEngine:play2d(tone)\n"
                  "gxexp.AudioEngine:setFinishCallback(ended, record)"),
              "");
    ASSERT_NE(value("looping"), "-1");
    ASSERT_TRUE(pumpUntil([&] { return value("#results") == "1"; }));
    const std::string before = kept();
    ASSERT_EQ(run("for i = 1, 50 do\n"
                  "  gxexp.AudioEngine:setFinishCallback(looping, function() end)\n"
                  "  gxexp.AudioEngine:setFinishCallback(ended, function() end)\n"
                  "end"),
              "");
    EXPECT_EQ(std::stoi(kept()), std::stoi(before) + 1) << "the last handler of the looping sound";
    ASSERT_EQ(run("gxexp.AudioEngine:stop(looping)"), "");
    for (int i = 0; i < 5; ++i)
        pump();
    EXPECT_EQ(kept(), before);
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
    EXPECT_EQ(value("p.maxInstances .. ' ' .. p.minDelay .. ' ' .. p.name"), "3 0.25 12");
    ASSERT_EQ(run("p.minDelay = 0\n"
                  "ids = {}\n"
                  "for i = 1, 4 do ids[i] = gxexp.AudioEngine:play2d(tone, true, 1.0, p) end"),
              "");
    EXPECT_NE(value("ids[3]"), "-1");
    EXPECT_EQ(value("ids[4]"), "-1");

    // A profile field read through something that is not a profile.
    const std::string error = run("local get = getmetatable(p)['.get'].name\nget(nil)");
    EXPECT_NE(error.find("invalid 'self' in function 'lua_get_AudioProfile_name'\n"), std::string::npos)
        << error;
}

TEST_F(AudioScript, ProfileFieldsRefuseAnObjectOfAnotherClass) {
    ASSERT_EQ(run("p = gxexp.AudioEngine:getDefaultProfile()\nnode = gx.Node:create()"), "");
    for (const char* field : {"name", "maxInstances", "minDelay"}) {
        for (const char* side : {"get", "set"}) {
            const std::string error =
                run(std::string("getmetatable(p)['.") + side + "']." + field + "(node, 1)");
            const std::string expected =
                std::string("invalid 'self' in function 'lua_") + side + "_AudioProfile_" + field + "'\n";
            EXPECT_NE(error.find(expected), std::string::npos) << side << " " << field << ": " << error;
        }
    }
}

// An instance limit is read as an int (1e19 was converted to none); a negative one wraps to
// no limit, as the unsigned field takes it.
TEST_F(AudioScript, InstanceLimitsPastAnIntAreErrors) {
    ASSERT_EQ(run("p = gxexp.AudioEngine:getDefaultProfile()"), "");
    const std::pair<const char*, const char*> rows[] = {
        {"p.maxInstances = 1e19", "argument 'value' is 1e+19, outside -2147483648 to 2147483647"},
        {"p.maxInstances = 0/0", "argument 'value' is nan, outside"},
        {"p.maxInstances = 'many'", "argument 'value' is not a number"},
        {"p.maxInstances = -1", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        const std::string error = run(row.first);
        if (*row.second == '\0')
            EXPECT_EQ(error, "");
        else
            EXPECT_NE(error.find(std::string("gxexp.AudioProfile.maxInstances: ") + row.second),
                      std::string::npos)
                << error;
    }
    EXPECT_EQ(value("p.maxInstances"), "4294967295");
}

// The engine's end frees its default profile: a script that kept it gets an error for each
// field, never the freed slot; the next call makes a new one. The engine is installed, as in a
// game run, so the end reaches the script state.
TEST_F(AudioScript, TheDefaultProfileKeptPastTheEndIsCut) {
    struct Installed {
        Installed() { gx::ScriptEngineHolder::getInstance()->setScriptEngine(gx::LuaEngine::getInstance()); }
        ~Installed() { gx::ScriptEngineHolder::getInstance()->removeScriptEngine(); } // deletes the engine
    } installed;
    ASSERT_EQ(run("kept = gxexp.AudioEngine:getDefaultProfile()\n"
                  "kept.maxInstances = 2\n"
                  "gxexp.AudioEngine['end'](gxexp.AudioEngine)"),
              "");
    for (const char* use :
         {"kept.maxInstances = 5", "kept.minDelay = 1", "kept.name = 'x'", "local n = kept.maxInstances"}) {
        SCOPED_TRACE(use);
        EXPECT_NE(run(use), "");
    }
    ASSERT_EQ(run("fresh = gxexp.AudioEngine:getDefaultProfile()\nfresh.maxInstances = 1"), "");
    EXPECT_EQ(AudioEngine::getDefaultProfile()->maxInstances, 1u);
}

// A finish handler may drop the sound's cache or end the engine: the ended players are gone
// before the handler runs, and the engine's step finishes on the back end it holds. A sound
// started from the handler after the end plays on the new back end.
TEST_F(AudioScript, AFinishHandlerMayUncacheOrEndTheEngine) {
    const std::string end = "gxexp.AudioEngine['end'](gxexp.AudioEngine)";
    for (const std::string& call :
         {std::string("gxexp.AudioEngine:uncache(tone)"), std::string("gxexp.AudioEngine:uncacheAll()"), end,
          end + "\nagain = gxexp.AudioEngine:play2d(tone)\n"
                "gxexp.AudioEngine:setFinishCallback(again, function() againEnded = true end)"}) {
        SCOPED_TRACE(call);
        // Two instances end in one step; the first handler to run makes the call.
        ASSERT_EQ(run("results, called, again, againEnded = {}, false, nil, false\n"
                      "function handler(...)\n"
                      "  record(...)\n"
                      "  if called then return end\n"
                      "  called = true\n" +
                      call +
                      "\nend\n"
                      "for i = 1, 2 do\n"
                      "  gxexp.AudioEngine:setFinishCallback(gxexp.AudioEngine:play2d(tone), handler)\n"
                      "end"),
                  "");
        ASSERT_TRUE(pumpUntil([&] { return value("called") == "true"; }));
        for (int i = 0; i < 20; ++i)
            pump();
        if (value("again") != "nil") {
            EXPECT_NE(value("again"), "-1");
            EXPECT_TRUE(pumpUntil([&] { return value("againEnded") == "true"; }));
        }
        // The engine plays on afterwards.
        ASSERT_EQ(run("results = {}\nlast = gxexp.AudioEngine:play2d(tone)\n"
                      "gxexp.AudioEngine:setFinishCallback(last, record)"),
                  "");
        ASSERT_NE(value("last"), "-1");
        ASSERT_TRUE(pumpUntil([&] { return value("#results") == "1"; }));
        AudioEngine::end();
    }
}

// A sound that ends, or a decode that completes, after the script engine went calls no
// script and builds no new engine.
TEST_F(AudioScript, CallbacksAfterTheEngineWentBuildNoNewOne) {
    const std::string other = audiotest::makeTone(folder, "other.wav", 22050, 1, "0.1");
    ASSERT_EQ(run("id = gxexp.AudioEngine:play2d(tone)\n"
                  "gxexp.AudioEngine:setFinishCallback(id, record)\n"
                  "gxexp.AudioEngine:preload('" +
                  other + "', record)"),
              "");
    const int id = std::stoi(value("id"));
    ASSERT_NE(id, -1);
    delete gx::LuaEngine::getInstance();
    ASSERT_TRUE(
        pumpUntil([id] { return AudioEngine::getState(id) == AudioEngine::InstanceState::NotFound; }));
    for (int i = 0; i < 20; ++i)
        pump();
    EXPECT_FALSE(gx::LuaEngine::hasInstance());
}

} // namespace
