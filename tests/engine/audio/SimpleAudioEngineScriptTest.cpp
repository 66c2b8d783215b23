/*
 * Calls gx.SimpleAudioEngine from Lua chunks and checks the outcome both in the script's answers
 * and in the native layers below: the shared manager's sound engine and the number of users of the
 * OpenAL context. The simple engine is a single instance that can be ended and made anew while
 * scripts keep their object for it, so much of the checking concerns what happens around that end.
 * A chunk's error comes back as text, with an empty string for success.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <chrono>
#include <string>
#include <thread>

#include "audio/CDAudioManager.h"
#include "audio/CDSoundEngine.h"
#include "audio/OpenALContext.h"
#include "audio/SimpleAudioEngine.h"
#include "engine/audio/AudioTestSupport.h"
#include "scripting/LuaAudioEngine.h"
#include "scripting/LuaSimpleAudioEngine.h"

namespace {

// "gx.SimpleAudioEngine" as a script sees it.
class SimpleAudioScript : public audiotest::AudioScriptFixture {
protected:
    // startScripts sets L, so it has to run before the bindings are registered on that state.
    void SetUp() override {
        AudioScriptFixture::SetUp();
        startScripts("1");
        gx::registerSimpleAudioEngine(L);
        ASSERT_EQ(run("audio = gx.SimpleAudioEngine:getInstance()"), "");
    }
    // The simple engine ends while the director and script state still exist. The user count is
    // read last, once the base class has ended the other audio engine as well.
    void TearDown() override {
        gxsound::SimpleAudioEngine::end();
        AudioScriptFixture::TearDown();
        EXPECT_EQ(gx::experimental::OpenALContext::users(), 0);
    }
};

TEST_F(SimpleAudioScript, EffectsAndMusicFromAScript) {
    // Nothing named a file yet: the getters answer the idle values.
    EXPECT_EQ(value("audio:getEffectsVolume()"), "0");
    EXPECT_EQ(value("audio:isBackgroundMusicPlaying()"), "false");

    // Values come back from the script as text, so the handle constants are compared as text too.
    const std::string noSound = std::to_string(gxsound::CDSoundEngine::kNoSound);
    EXPECT_EQ(value("audio:playEffect('missing.wav')"), noSound);
    ASSERT_EQ(run("first = audio:playEffect(tone)\n"
                  "second = audio:playEffect(tone, true, 1.5, -0.5, 0.5)"),
              "");
    for (const char* handle : {"first", "second"}) {
        const std::string text = value(handle);
        EXPECT_NE(text, noSound) << handle;
        EXPECT_NE(text, std::to_string(gxsound::CDSoundEngine::kNoSource)) << handle;
    }
    // Looks beneath the binding, so that pausing and resuming are judged by the source itself and
    // not by what the script is told.
    gxsound::CDSoundEngine* sounds = gxsound::CDAudioManager::sharedManager()->soundEngine();
    // The script's handle is the OpenAL source name, so it can be turned back into a number and
    // given to the sound engine.
    const auto second = static_cast<ALuint>(std::stoul(value("second")));
    EXPECT_TRUE(sounds->isPlaying(second));
    ASSERT_EQ(run("audio:pauseEffect(second)"), "");
    EXPECT_FALSE(sounds->isPlaying(second));
    ASSERT_EQ(run("audio:resumeAllEffects()"), "");
    EXPECT_TRUE(sounds->isPlaying(second));
    ASSERT_EQ(run("audio:stopEffect(second)"), "");
    EXPECT_FALSE(sounds->isPlaying(second));

    // Volumes are limited to 1, so 1.4 reads back as 1.
    ASSERT_EQ(run("audio:setEffectsVolume(1.4)"), "");
    EXPECT_EQ(value("audio:getEffectsVolume()"), "1");
    ASSERT_EQ(run("audio:setBackgroundMusicVolume(0.25)"), "");
    EXPECT_EQ(value("audio:getBackgroundMusicVolume()"), "0.25");

    ASSERT_EQ(run("audio:playBackgroundMusic(tone, true)"), "");
    EXPECT_EQ(value("audio:willPlayBackgroundMusic()"), "true");
    EXPECT_EQ(value("audio:isBackgroundMusicPlaying()"), "true");
    ASSERT_EQ(run("audio:pauseBackgroundMusic()"), "");
    EXPECT_EQ(value("audio:isBackgroundMusicPlaying()"), "false");
    ASSERT_EQ(run("audio:resumeBackgroundMusic()"), "");
    EXPECT_EQ(value("audio:isBackgroundMusicPlaying()"), "true");
    ASSERT_EQ(run("audio:stopBackgroundMusic(true)"), "");
    EXPECT_EQ(value("audio:isBackgroundMusicPlaying()"), "false");
}

// The script object stands for the engine, not for one particular instance: after the end, a call
// through it works on the instance that exists then, or makes one.
TEST_F(SimpleAudioScript, AnObjectKeptAcrossEndReachesTheNextInstance) {
    ASSERT_EQ(run("audio:preloadEffect(tone)\n"
                  "gx.SimpleAudioEngine['end'](gx.SimpleAudioEngine)"),
              "");
    EXPECT_EQ(gx::experimental::OpenALContext::users(), 0);
    // The old object is not a dangling pointer: it reaches the instance made anew.
    EXPECT_EQ(value("audio:getEffectsVolume()"), "0");
    ASSERT_EQ(run("audio:preloadEffect(tone)"), "");
    // Preloading through the old object opened the context again, with one user as before and none
    // left over from the ended instance.
    EXPECT_EQ(gx::experimental::OpenALContext::users(), 1);
    ASSERT_EQ(run("audio:unloadEffect(tone)"), "");
    EXPECT_FALSE(gxsound::CDAudioManager::sharedManager()->soundEngine()->validateBufferId(0));
}

// The reported count leaves out self, and it stays "expecting 1" for playEffect even though up to
// five arguments are accepted. Calls written with a dot pass self by hand: nil, and io.stdout,
// which is a userdata of another type, so being a userdata is not enough.
TEST_F(SimpleAudioScript, WrongCallsRaiseTheBindingTexts) {
    struct Case {
        const char* code;
        const char* error;
    };
    const Case cases[] = {
        {"audio:playEffect()",
         "gx.SimpleAudioEngine:playEffect has wrong number of arguments: 0, was expecting 1 \n"},
        {"audio:playEffect(tone, false, 1, 0, 1, 9)",
         "gx.SimpleAudioEngine:playEffect has wrong number of arguments: 6, was expecting 1 \n"},
        {"audio:pauseAllEffects(1)",
         "gx.SimpleAudioEngine:pauseAllEffects has wrong number of arguments: 1, was expecting 0 \n"},
        {"gx.SimpleAudioEngine:getInstance(1)",
         "gx.SimpleAudioEngine:getInstance has wrong number of arguments: 1, was expecting 0 \n"},
        {"gx.SimpleAudioEngine.stopAllEffects(nil)",
         "invalid 'cobj' in function 'lua_gx_SimpleAudioEngine_stopAllEffects'"},
        {"gx.SimpleAudioEngine.stopAllEffects(io.stdout)",
         "invalid 'cobj' in function 'lua_gx_SimpleAudioEngine_stopAllEffects'"},
        {"audio:playEffect({})", "invalid arguments in function 'lua_gx_SimpleAudioEngine_playEffect'"},
        {"audio:playEffect(nil)", "invalid arguments in function 'lua_gx_SimpleAudioEngine_playEffect'"},
        {"audio:playBackgroundMusic(tone, 'yes')",
         "invalid arguments in function 'lua_gx_SimpleAudioEngine_playBackgroundMusic'"},
        {"audio:setEffectsVolume('loud')",
         "invalid arguments in function 'lua_gx_SimpleAudioEngine_setEffectsVolume'"},
        {"audio:stopEffect(true)", "invalid arguments in function 'lua_gx_SimpleAudioEngine_stopEffect'"},
    };
    for (const Case& c : cases) {
        const std::string error = run(c.code);
        // Searches for the text instead of comparing the whole, since Lua puts the chunk's
        // position in front of an error message.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.code << ": " << error;
    }
    // None of them touched the layers below.
    EXPECT_EQ(gx::experimental::OpenALContext::users(), 0);
}

// The music and a script's sound end in one step of the audio engine, the one started first
// or second: the script's handler ends the simple audio engine, and with it the music's
// player, before or after the music's own report.
TEST_F(SimpleAudioScript, AFinishHandlerMayEndTheEngineWhoseMusicEndedToo) {
    // SetUp registers only the simple engine; the finish callback comes from this second set of
    // bindings.
    gx::registerAudioEngineManualBindings(L);
    const std::string sound = "id = gxexp.AudioEngine:play2d(tone)\n"
                              "gxexp.AudioEngine:setFinishCallback(id, function()\n"
                              "  gx.SimpleAudioEngine['end'](gx.SimpleAudioEngine)\n"
                              "  ended = true\n"
                              "end)\n";
    // Asks for the instance each time, because the handler of the previous pass ended the last
    // one.
    const std::string music = "gx.SimpleAudioEngine:getInstance():playBackgroundMusic(tone, false)\n";
    for (const std::string& start : {sound + music, music + sound}) {
        SCOPED_TRACE(start);
        // Resetting the flag keeps the second pass from succeeding on the first one's result.
        ASSERT_EQ(run("ended = false\n" + start), "");
        // Both play to their end before the engine's step looks at them.
        std::this_thread::sleep_for(std::chrono::milliseconds(1800));
        // No frame ran during the sleep, which outlasts the one-second tone, so the engine finds
        // both sounds ended together. The extra frames let it step again after the handler has
        // ended the music's player.
        for (int i = 0; i < 3; ++i)
            pump(0.1f);
        EXPECT_EQ(value("ended"), "true");
    }
}

} // namespace
