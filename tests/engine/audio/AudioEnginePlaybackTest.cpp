/*
 * Follows instances from play2d to their end, through decoding, caching, streaming, engine
 * shutdown and audio interruptions. Confirmations and finish reports arrive while the test pumps,
 * so a test sets its callbacks first and then pumps until a condition holds or the time runs out.
 * watch() collects the reports in one vector, where a missing report and a repeated one both show.
 * The interruption tests add a launched application, drive it with simulated lifecycle calls and
 * the shared AudioSession, and look at the current OpenAL context and at whether the director is
 * paused.
 */
#include <gtest/gtest.h>

#include <AL/alc.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioEngineImpl.h"
#include "engine/audio/AudioTestSupport.h"
#include "host/app/Application.h"
#include "host/app/ApplicationDelegate.h"
#include "host/device/AudioSession.h"

using gx::experimental::AudioEngine;
using State = AudioEngine::InstanceState;

namespace {

// One finish report, with the state the engine gave for the instance while the callback was still
// running.
struct Finish {
    int id;
    std::string path;
    State stateInside;
};

class AudioPlayback : public audiotest::AudioFixture {
protected:
    // Records every finish callback of the instance.
    void watch(int id) {
        AudioEngine::setFinishCallback(id, [this](int finished, const std::string& path) {
            // The state is asked for inside the callback, since that is the moment the tests want
            // to know about; later it could differ.
            finishes.push_back({finished, path, AudioEngine::getState(finished)});
        });
    }
    // A file above 1 MiB of PCM, so it streams, yet only 1.5 s long.
    std::string streamedTone() { return audiotest::makeTone(folder, "long.wav", 192000, 2, "1.5"); }

    std::vector<Finish> finishes;
};

TEST_F(AudioPlayback, AnInstancePlaysToItsEndAndIsReportedOnce) {
    const std::string path = audiotest::makeTone(folder, "short.ogg", 22050, 2, "0.2");
    const int id = AudioEngine::play2d(path);
    ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    // Set before the first pump, so the finish cannot arrive unobserved.
    watch(id);
    ASSERT_TRUE(waitPlaying(id));
    EXPECT_NEAR(AudioEngine::getDuration(id), 0.2f, 0.001f);
    ASSERT_TRUE(pumpUntil([&] { return !finishes.empty(); }));
    // Further rounds give a second report of the same finish the chance to appear.
    for (int i = 0; i < 20; ++i)
        pump();
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_EQ(finishes[0].id, id);
    EXPECT_EQ(finishes[0].path, path); // as given
    // The instance is already gone when its callback runs, so the callback cannot query or control
    // it by id.
    EXPECT_EQ(finishes[0].stateInside, State::NotFound);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);

    // The poll stopped with the last player and starts again with the next one.
    const int next = AudioEngine::play2d(path);
    EXPECT_EQ(next, id + 1);
    watch(next);
    ASSERT_TRUE(pumpUntil([&] { return finishes.size() == 2; }));
}

TEST_F(AudioPlayback, StoppedAndUncachedInstancesEndWithoutCallback) {
    const std::string path = audiotest::makeTone(folder, "tone.mp3", 44100, 1, "0.3");
    // Stopped right away, most likely while its file still decodes.
    const int early = AudioEngine::play2d(path);
    watch(early);
    AudioEngine::stop(early);
    EXPECT_EQ(AudioEngine::getState(early), State::NotFound);

    // Looping instances do not end by themselves, so their disappearance below comes from uncache.
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i) {
        ids.push_back(AudioEngine::play2d(path, true));
        watch(ids.back());
    }
    // Waiting for the last one is enough to know the file is decoded; uncache must then end all
    // three.
    ASSERT_TRUE(waitPlaying(ids[2]));
    AudioEngine::uncache(path);
    for (int id : ids)
        EXPECT_EQ(AudioEngine::getState(id), State::NotFound);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    // The condition never holds, so this pumps for the full half second, longer than the 0.3 s
    // sound, and a late callback would have time to show.
    pumpUntil([] { return false; }, 0.5);
    EXPECT_TRUE(finishes.empty());
}

TEST_F(AudioPlayback, AFileThatCannotBeDecodedVanishesWithoutCallback) {
    const std::string path = audiotest::makeTone(folder, "three.wav", 8000, 3, "0.2");
    testing::internal::CaptureStdout();
    const int id = AudioEngine::play2d(path);
    // The three channels are found out when the file is decoded, after play2d has returned, so the
    // start still gets an id.
    ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    watch(id);
    std::vector<bool> preloaded;
    // Asks for the same file as the start above; the failed decode must answer this request too,
    // with false.
    AudioEngine::preload(path, [&](bool ok) { preloaded.push_back(ok); });
    bool everPlayed = false;
    ASSERT_TRUE(pumpUntil([&] {
        // Sampled in every round, so a brief spell of playing before the failure is not missed.
        everPlayed = everPlayed || AudioEngine::getState(id) == State::Playing;
        return AudioEngine::getState(id) == State::NotFound && !preloaded.empty();
    }));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(everPlayed);
    EXPECT_TRUE(finishes.empty());
    EXPECT_EQ(preloaded, std::vector<bool>{false});
}

TEST_F(AudioPlayback, PreloadReportsOnceOnTheMainThreadAndSharesTheCache) {
    const std::string path = audiotest::makeTone(folder, "tone.wav", 44100, 1, "0.3");
    std::vector<bool> results;
    // Taken on the thread that runs the test, to compare with the thread the callback runs on.
    const std::thread::id main = std::this_thread::get_id();
    bool onMain = true;
    AudioEngine::preload(path, [&](bool ok) {
        results.push_back(ok);
        onMain = onMain && std::this_thread::get_id() == main;
    });
    ASSERT_TRUE(pumpUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_TRUE(onMain);

    // Decoded already: the second preload answers at once, a start plays during play2d.
    AudioEngine::preload(path, [&](bool ok) { results.push_back(ok); });
    // No pump lies between the second preload and this check, so its callback ran inside the call.
    EXPECT_EQ(results, (std::vector<bool>{true, true}));
    const int id = AudioEngine::play2d(path);
    EXPECT_EQ(AudioEngine::getState(id), State::Starting);
    pump(); // the confirmation comes through the main-thread queue
    EXPECT_EQ(AudioEngine::getState(id), State::Playing);
}

TEST_F(AudioPlayback, AStreamedFileLoopsSeeksAndEndsWhenLoopingStops) {
    // 1.5 s at 192000 frames a second are 288000 frames of 4 bytes, 1152000 bytes in all, just
    // over the 1048576 of 1 MiB.
    const int id = AudioEngine::play2d(streamedTone(), true);
    watch(id);
    ASSERT_TRUE(waitPlaying(id));
    const float duration = AudioEngine::getDuration(id);
    EXPECT_NEAR(duration, 1.5f, 0.001f);

    // Positions run from 0 up to but not including the duration, so the end itself is refused like
    // a negative time.
    EXPECT_FALSE(AudioEngine::setCurrentTime(id, duration));
    EXPECT_FALSE(AudioEngine::setCurrentTime(id, -0.5f));
    EXPECT_TRUE(AudioEngine::setCurrentTime(id, 1.0f));
    // The new position is reported at once, before any pumping.
    EXPECT_FLOAT_EQ(AudioEngine::getCurrentTime(id), 1.0f);

    // The position wraps to the start and the instance goes on.
    float last = AudioEngine::getCurrentTime(id);
    bool wrapped = false;
    ASSERT_TRUE(pumpUntil(
        [&] {
            const float now = AudioEngine::getCurrentTime(id);
            // While playing forward the position grows, so a smaller value than the last one means
            // that it passed the end. The seek to 1.0 leaves about half a second until then.
            wrapped = wrapped || now < last;
            last = now;
            return wrapped;
        },
        10.0));
    // 1.8 s, longer than one whole pass, so the loop has to get past the end again with no finish
    // reported.
    pumpUntil([] { return false; }, duration + 0.3);
    EXPECT_EQ(AudioEngine::getState(id), State::Playing);
    EXPECT_TRUE(finishes.empty());

    // Takes effect on the pass already playing: the instance ends when that pass does, and its
    // finish is reported.
    AudioEngine::setLoop(id, false);
    ASSERT_TRUE(pumpUntil([&] { return !finishes.empty(); }, 10.0));
    EXPECT_EQ(finishes[0].id, id);
}

TEST_F(AudioPlayback, EndRetiresEveryInstanceAndNewIdsMeetNoStaleState) {
    const std::string tone = audiotest::makeTone(folder, "tone.wav", 8000, 1, "0.5");
    const int streamed = AudioEngine::play2d(streamedTone(), true);
    const int whole = AudioEngine::play2d(tone, true);
    ASSERT_TRUE(waitPlaying(streamed));
    ASSERT_TRUE(waitPlaying(whole));

    // A start whose confirmation waits in the main-thread queue when the engine ends.
    const int pending = AudioEngine::play2d(tone, true);
    // Ids count up from 0, so the two instances above have 0 and 1. This id is given out again
    // below.
    EXPECT_EQ(pending, 2);
    AudioEngine::end();
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    EXPECT_EQ(AudioEngine::getState(streamed), State::NotFound);

    // The new back end counts from 0 again; its first instance never plays.
    testing::internal::CaptureStdout();
    const std::string broken = audiotest::makeTone(folder, "three.wav", 8000, 3, "0.2");
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(AudioEngine::play2d(broken));
    // Id 2 is now the same number as the start left pending at the end. A confirmation that
    // survived would mark this new instance as playing, and since a three-channel file cannot play
    // by itself, any Playing state here would be such a leftover.
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2}));
    bool everPlayed = false;
    pumpUntil([&] {
        for (int id : ids)
            everPlayed = everPlayed || AudioEngine::getState(id) == State::Playing;
        return AudioEngine::getPlayingAudioCount() == 0;
    });
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(everPlayed);
}

// A launched application: interruptions and resign/become active reach the handler.
class AudioInterruption : public AudioPlayback {
protected:
    // Returns true so that launch succeeds; the tests need nothing else from the delegate.
    struct Delegate : host::ApplicationDelegate {
        bool didFinishLaunching(host::Application&) override { return true; }
    };

    void SetUp() override {
        AudioPlayback::SetUp();
        host::ApplicationConfig config;
        config.headless = true;
        config.frames = 0;
        app.reset(new host::Application(config));
        ASSERT_TRUE(app->launch(delegate));
    }
    void TearDown() override {
        // The session is shared by the whole process, so an interruption left open by a test that
        // stopped halfway must be ended before the next one.
        host::AudioSession::shared().endInterruption();
        AudioPlayback::TearDown();
        // The application was created after the base fixture was set up, but it is released after
        // the base is torn down, so it is still there while that happens.
        app.reset();
    }

    bool attached() const {
        // The null check matters: with no context on either side the two would compare equal and
        // count as attached.
        return alcGetCurrentContext() != nullptr &&
               alcGetCurrentContext() == gx::experimental::AudioEngineImpl::currentContext();
    }

    // Declared before app, so it is destroyed after the application that was launched with it.
    Delegate delegate;
    std::unique_ptr<host::Application> app;
};

TEST_F(AudioInterruption, ACallWhileActiveDetachesAtResignAndOutlastingItPausesTheDirector) {
    const int id = AudioEngine::play2d(audiotest::makeTone(folder, "tone.wav", 8000, 1, "0.5"), true);
    ASSERT_TRUE(waitPlaying(id));
    EXPECT_EQ(host::AudioSession::shared().category(), host::AudioSession::Category::Ambient);
    ASSERT_TRUE(attached());

    testing::internal::CaptureStdout();
    host::AudioSession::shared().beginInterruption();
    EXPECT_TRUE(attached()); // kept until the application resigns
    app->simulate(host::LifecycleCall::WillResignActive);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    // Becoming active during the interruption does not bring the context back; the director is
    // paused until the interruption ends.
    app->simulate(host::LifecycleCall::DidBecomeActive);
    EXPECT_TRUE(director->isPaused());
    host::AudioSession::shared().endInterruption();
    const std::string out = testing::internal::GetCapturedStdout();

    // Ending the interruption undoes all of it in one call: context attached, director running,
    // session active.
    EXPECT_TRUE(attached());
    EXPECT_FALSE(director->isPaused());
    EXPECT_TRUE(host::AudioSession::shared().isActive());
    EXPECT_NE(out.find("D/AudioEngine-inl (198): Audio session is still interrupted, pause director!\n"),
              std::string::npos)
        << out;
    EXPECT_NE(
        out.find("D/AudioEngine-inl (159): AVAudioSessionInterruptionTypeEnded, director was paused, try to "
                 "resume it.\n"),
        std::string::npos);
    // The instance kept its state through the detachment; nothing had to resume it.
    EXPECT_EQ(AudioEngine::getState(id), State::Playing);
}

TEST_F(AudioInterruption, ACallInTheBackgroundDetachesAtOnceAndReattachesWhenActiveAgain) {
    const int id = AudioEngine::play2d(audiotest::makeTone(folder, "tone.wav", 8000, 1, "0.5"), true);
    ASSERT_TRUE(waitPlaying(id));

    testing::internal::CaptureStdout();
    app->simulate(host::LifecycleCall::DidEnterBackground);
    host::AudioSession::shared().beginInterruption();
    // In the background there is no resign still to come, so the context is dropped within
    // beginInterruption itself.
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    host::AudioSession::shared().endInterruption();
    EXPECT_EQ(alcGetCurrentContext(), nullptr); // not before the application is active
    app->simulate(host::LifecycleCall::WillEnterForeground);
    testing::internal::GetCapturedStdout();
    // The context is back by the time the simulated call returns, without a pump.
    EXPECT_TRUE(attached());
    EXPECT_FALSE(director->isPaused());

    // Playback goes on after the context came back.
    pump();
    EXPECT_EQ(AudioEngine::getState(id), State::Playing);
}

} // namespace
