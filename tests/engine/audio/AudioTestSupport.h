#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "audio/AudioEngine.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "scheduler/Scheduler.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaStack.h"
#include "engine/director/DirectorTestSupport.h"
#include "support/TempFolder.h"

namespace audiotest {

// Makes a sine tone with sox: rate in Hz, channel count, length in seconds or, with a
// trailing "s", in samples (frames), as sox reads it.
inline std::string makeTone(const testsupport::TempFolder& folder, const std::string& name, int rate,
                            int channels, const std::string& length) {
    const std::string path = folder / name;
    // Rate and channels given to the null input, so a length in samples counts at that rate.
    const std::string command = "sox -q -r " + std::to_string(rate) + " -c " + std::to_string(channels) +
                                " -n '" + path + "' synth " + length + " sine 440 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

// The Ogg Vorbis files an interrupted download leaves, from 5 s of stereo noise at 22,050 Hz
// (about a dozen pages): {name, path, whether a decoder opens it}. Cut inside the first page
// and inside the header page, it is refused; cut inside its last page, its length is unknown
// to libsndfile and is counted by reading.
struct CutOgg {
    std::string name;
    std::string path;
    bool opens;
};
inline std::vector<CutOgg> makeCutOggs(const testsupport::TempFolder& folder) {
    const std::string whole = folder / "noise.ogg";
    const std::string command = "sox -q -r 22050 -c 2 -n '" + whole + "' synth 5 whitenoise 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::size_t> pages;
    for (std::size_t at = bytes.find("OggS"); at != std::string::npos; at = bytes.find("OggS", at + 1))
        pages.push_back(at);
    EXPECT_GE(pages.size(), 4u);
    if (pages.size() < 4)
        return {};
    const std::pair<const char*, std::size_t> cuts[] = {
        {"in-first-page", pages[0] + 20},
        {"in-header-page", pages[1] + 30},
        {"in-last-page", pages.back() + (bytes.size() - pages.back()) / 2},
    };
    std::vector<CutOgg> files;
    for (const auto& cut : cuts) {
        const std::string path = folder / (std::string(cut.first) + ".ogg");
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(cut.second));
        files.push_back({cut.first, path, cut.second > pages[2]});
    }
    return files;
}

// A Director whose scheduler the test pumps, files in a fresh folder, and an audio
// engine that is ended after each test.
class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // OpenAL Soft without a sound card: it mixes in real time into nothing.
        setenv("ALSOFT_DRIVERS", "null", 1);
        director = gx::Director::getInstance();
    }
    void TearDown() override {
        gx::experimental::AudioEngine::end();
        gx::experimental::AudioEngine::setClock(nullptr);
        gx::experimental::AudioEngine::setMaxAudioInstance(24);
        gx::experimental::AudioEngine::setEnabled(true);
        destroyDirector();
    }

    // One frame of the main thread.
    void pump(float dt = 0.016f) { director->getScheduler()->update(dt); }

    // Pumps frames until the condition holds or the time is up (in real seconds: the
    // null device plays in real time).
    bool pumpUntil(const std::function<bool()>& condition, double seconds = 10.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    bool waitPlaying(int id) {
        return pumpUntil([id] {
            return gx::experimental::AudioEngine::getState(id) ==
                   gx::experimental::AudioEngine::InstanceState::Playing;
        });
    }

    ScopedDataRoot dataRoot;
    testsupport::TempFolder folder{"vostel-audio"};
    gx::Director* director = nullptr;
};

// The audio fixture with the engine's script state: a tone file the scripts know as
// "tone", and chunks run from the test.
class AudioScriptFixture : public AudioFixture {
protected:
    // The script state and the tone, which lasts the seconds given; call from SetUp.
    void startScripts(const char* seconds) {
        L = gx::LuaEngine::getInstance()->getLuaStack()->getLuaState();
        tone = audiotest::makeTone(folder, "tone.wav", 22050, 1, seconds);
        lua_pushlstring(L, tone.data(), tone.size());
        lua_setglobal(L, "tone");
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
    // The expression's value as text, or the error text.
    std::string value(const std::string& expression) {
        const std::string error = run("value = tostring(" + expression + ")");
        if (!error.empty())
            return error;
        lua_getglobal(L, "value");
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }

    lua_State* L = nullptr;
    std::string tone;
};

} // namespace audiotest
