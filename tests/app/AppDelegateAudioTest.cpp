/*
 * Launches the shell without sound hardware and checks that lifecycle calls reach the audio
 * engine: a tone is started, the scheduler is stepped by hand until it plays, then simulated
 * background and foreground calls must pause and resume it.
 */
#include <chrono>
#include <cstdlib>
#include <thread>

#include "AppTestSupport.h"
#include "audio/AudioEngine.h"
#include "engine/audio/AudioTestSupport.h"

namespace {

using gx::experimental::AudioEngine;
using State = AudioEngine::InstanceState;

class ShellAudio : public ShellFixture {
protected:
    void SetUp() override {
        // Set before the launch, so that OpenAL Soft already finds its null driver chosen.
        setenv("ALSOFT_DRIVERS", "null", 1);
        ShellFixture::SetUp();
    }
    void TearDown() override {
        AudioEngine::end();
        ShellFixture::TearDown();
    }

    testsupport::TempFolder folder{"vostel-shell-audio"};
};

TEST_F(ShellAudio, TheBackgroundPausesSoundsAndTheForegroundResumesThem) {
    const int id = AudioEngine::play2d(audiotest::makeTone(folder, "tone.wav", 8000, 1, "0.5"), true);
    ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    // At most 2000 waits of 2 ms, so a sound that never starts fails after about four seconds.
    for (int i = 0; i < 2000 && AudioEngine::getState(id) != State::Playing; ++i) {
        gx::Director::getInstance()->getScheduler()->update(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(AudioEngine::getState(id), State::Playing);

    app->simulate(host::LifecycleCall::DidEnterBackground);
    EXPECT_EQ(AudioEngine::getState(id), State::Paused);
    app->simulate(host::LifecycleCall::WillEnterForeground);
    EXPECT_EQ(AudioEngine::getState(id), State::Playing);
}

} // namespace
