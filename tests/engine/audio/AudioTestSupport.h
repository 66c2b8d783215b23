#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "audio/AudioEngine.h"
#include "director/Director.h"
#include "scheduler/Scheduler.h"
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

} // namespace audiotest
