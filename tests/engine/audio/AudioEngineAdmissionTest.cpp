/*
 * Checks which starts AudioEngine admits, and what its setters, queries and bulk calls answer,
 * with a half-second tone. The fixture replaces the engine's clock with one that reads its `clock`
 * member, so time between starts is set by assignment and not by waiting. The limit tests go
 * through start(), which plays the tone looped under an optional profile and compares the id and
 * the logged refusal with the expected outcome. Earlier instances stay alive and count against
 * later starts, so the order of starts matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioTestSupport.h"

using gx::experimental::AudioEngine;
using gx::experimental::AudioProfile;
using State = AudioEngine::InstanceState;

namespace {

// Formats for the refusals as the engine logs them; start() fills in the path of the tone, so the
// wording here must match the engine's.
const char* const kEngineLimit = "Fail to play %s cause by limited max instance of AudioEngine";
const char* const kProfileLimit = "Fail to play %s cause by limited max instance of AudioProfile";
const char* const kDelayLimit = "Fail to play %s cause by limited minimum delay";

// Starts of a looping tone (instances stay alive) under an injected clock.
class AudioAdmission : public audiotest::AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        tone = audiotest::makeTone(folder, "tone.wav", 8000, 1, "0.5");
        // The lambda reads the member at each call, so assigning to clock moves the engine's time
        // from then on.
        AudioEngine::setClock([this] { return clock; });
    }

    // One start; answers the id and checks the logged refusal, if any.
    int start(const AudioProfile* profile, const char* refusal) {
        // The capture covers play2d alone, so the text examined comes from this one start.
        testing::internal::CaptureStdout();
        const int id = AudioEngine::play2d(tone, true, 1.0f, profile);
        const std::string out = testing::internal::GetCapturedStdout();
        if (refusal == nullptr) {
            EXPECT_NE(id, AudioEngine::INVALID_AUDIO_ID);
        } else {
            EXPECT_EQ(id, AudioEngine::INVALID_AUDIO_ID);
            char expected[512];
            std::snprintf(expected, sizeof(expected), refusal, tone.c_str());
            // A search, because other lines may be logged around the refusal. The newline ties the
            // match to the end of the message.
            EXPECT_NE(out.find(std::string(expected) + "\n"), std::string::npos) << out;
        }
        return id;
    }

    std::string tone;
    // In the same unit as AudioProfile::minDelay; the times in the profile table start from this
    // value.
    double clock = 1000.0;
};

TEST_F(AudioAdmission, GlobalLimitCountsStartingPlayingAndPausedInstances) {
    std::vector<int> ids;
    // 24 starts fill the engine. Just the first is waited for, so the others may still be starting
    // when the next one is refused.
    for (int i = 0; i < 24; ++i)
        ids.push_back(start(nullptr, nullptr));
    ASSERT_TRUE(waitPlaying(ids[0]));
    AudioEngine::pause(ids[0]);
    EXPECT_EQ(AudioEngine::getState(ids[0]), State::Paused);
    start(nullptr, kEngineLimit);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 24);

    // Stopping frees the place at once, with no pumping in between: 23 remain, so one more start
    // passes.
    AudioEngine::stop(ids[5]);
    EXPECT_EQ(AudioEngine::getState(ids[5]), State::NotFound);
    start(nullptr, nullptr);

    // Lowering the limit stops nothing; it refuses later starts.
    EXPECT_TRUE(AudioEngine::setMaxAudioInstance(3));
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 24);
    AudioEngine::stopAll();
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    // With nothing left alive the lowered limit applies from zero: three starts pass and the
    // fourth is refused.
    for (int i = 0; i < 3; ++i)
        start(nullptr, nullptr);
    start(nullptr, kEngineLimit);
}

// Each row is one start under a policy at the given time. Named slots outlive the
// engine, so a repeated run uses fresh names.
TEST_F(AudioAdmission, ProfilesLimitInstancesAndSpacing) {
    // Static, so it keeps counting when GoogleTest repeats the test within one process.
    static int run = 0;
    const std::string suffix = std::to_string(++run);
    AudioProfile pair;
    pair.name = "pair" + suffix;
    pair.maxInstances = 2;
    AudioProfile spaced;
    spaced.name = "spaced" + suffix;
    spaced.minDelay = 0.5;
    AudioProfile tiny;
    tiny.name = "tiny" + suffix;
    tiny.minDelay = 0.0001;
    AudioProfile open;
    open.name = "open" + suffix;

    struct Row {
        const AudioProfile* profile;
        double time;
        const char* refusal;
    };
    // A refused start does not move the time the delay is measured from: 1000.5001 passes because
    // it is 0.5001 after the accepted start at 1000.0, though 0.2001 after the refused one at
    // 1000.3. Nine rows are accepted in all, fewer than the 24 instances the engine admits, so the
    // profiles alone decide here.
    const Row rows[] = {
        {&pair, 1000.0, nullptr},       {&pair, 1000.0, nullptr},
        {&pair, 1000.0, kProfileLimit}, // a third overlapping start
        {&spaced, 1000.0, nullptr},     // the first start under a new profile always passes
        {&spaced, 1000.3, kDelayLimit}, {&spaced, 1000.5, kDelayLimit}, // exactly the delay is still too soon
        {&spaced, 1000.5001, nullptr},  {&tiny, 1000.5001, nullptr}, // a delay at the precision never refuses
        {&tiny, 1000.5001, nullptr},    {&open, 1000.6, nullptr},    // 0 instances: no limit
        {&open, 1000.6, nullptr},       {&open, 1000.6, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.profile->name + " at " + std::to_string(row.time));
        // Set before the start, since the engine reads the clock while it decides.
        clock = row.time;
        start(row.profile, row.refusal);
    }
    EXPECT_EQ(AudioEngine::getProfile(pair.name)->maxInstances, 2u);
    EXPECT_EQ(AudioEngine::getProfile("never"), nullptr);
}

TEST_F(AudioAdmission, ProfilesOfOneNameShareASlotWithTheLastPolicy) {
    AudioProfile first;
    first.name = "ui";
    first.maxInstances = 5;
    // Admitted under the limit of 5, and the one instance that the slot counts when the second
    // policy arrives.
    const int id = start(&first, nullptr);
    AudioProfile second;
    second.name = "ui";
    second.maxInstances = 1;
    start(&second, kProfileLimit); // the copy stays though the start is refused
    EXPECT_EQ(AudioEngine::getProfile("ui")->maxInstances, 1u);
    // The same pointer both ways: the instance refers to the named slot, so it sees the new policy
    // too.
    EXPECT_EQ(AudioEngine::getProfile(id), AudioEngine::getProfile("ui"));

    // The stopped instance leaves the slot, taking its count from 1 to 0, so a start fits under
    // the limit of 1.
    AudioEngine::stop(id);
    start(&second, nullptr);
}

TEST_F(AudioAdmission, TheDefaultProfileGovernsStartsWithoutOne) {
    // Started before the test asks for the default profile, so the instance belongs to no profile.
    const int free1 = start(nullptr, nullptr);
    start(nullptr, nullptr);
    EXPECT_EQ(AudioEngine::getProfile(free1), nullptr);

    AudioProfile* standard = AudioEngine::getDefaultProfile();
    // The pointer leads to the engine's own object: the limit written here governs the next start
    // without any further call.
    standard->maxInstances = 1;
    const int governed = start(nullptr, nullptr); // the earlier two were not admitted under it
    EXPECT_EQ(AudioEngine::getProfile(governed), standard);
    start(nullptr, kProfileLimit);
    start(standard, kProfileLimit); // the default profile object itself is the same slot

    // The default profile is fetched anew below; the pointer taken earlier is not used past this
    // call.
    AudioEngine::end();
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    EXPECT_NE(AudioEngine::getDefaultProfile(), nullptr);
    EXPECT_EQ(AudioEngine::getDefaultProfile()->maxInstances, 0u); // a new default after end
}

TEST_F(AudioAdmission, VolumesClampAndStartingInstancesIgnorePauseAndTime) {
    struct Row {
        float given;
        float kept;
    };
    // Volumes are held within 0 to 1, both at the start and when set later: the second calls pass
    // 4.7, 2.7 and 3.25, and each must end at 1.
    for (const Row& row : {Row{1.7f, 1.0f}, Row{-0.3f, 0.0f}, Row{0.25f, 0.25f}}) {
        const int id = AudioEngine::play2d(tone, false, row.given);
        EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), row.kept);
        AudioEngine::setVolume(id, row.given + 3.0f);
        EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 1.0f);
    }

    const int id = AudioEngine::play2d(tone, true);
    // Nothing is pumped between play2d and these checks, so the instance cannot have been
    // confirmed as playing yet.
    EXPECT_EQ(AudioEngine::getState(id), State::Starting);
    AudioEngine::pause(id);
    EXPECT_EQ(AudioEngine::getState(id), State::Starting);
    EXPECT_EQ(AudioEngine::getDuration(id), AudioEngine::TIME_UNKNOWN);
    EXPECT_EQ(AudioEngine::getCurrentTime(id), 0.0f);
    EXPECT_FALSE(AudioEngine::setCurrentTime(id, 0.1f));
    EXPECT_TRUE(AudioEngine::isLoop(id));

    // Queries for an unknown id answer false or 0 and log one line each, in the order of the
    // calls.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(AudioEngine::isLoop(9999));
    EXPECT_EQ(AudioEngine::getVolume(9999), 0.0f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "AudioEngine::isLoop-->The audio instance 9999 is non-existent\n"
              "AudioEngine::getVolume-->The audio instance 9999 is non-existent\n");
    EXPECT_EQ(AudioEngine::getState(9999), State::NotFound);

    // Once the instance plays, its duration is known: 4000 frames at 8000 a second are 0.5 s.
    ASSERT_TRUE(waitPlaying(id));
    EXPECT_NEAR(AudioEngine::getDuration(id), 0.5f, 0.001f);
}

TEST_F(AudioAdmission, TheInstanceLimitTakesOneToTwentyFour) {
    const struct {
        int value;
        bool accepted;
    } rows[] = {{0, false}, {-1, false}, {25, false}, {24, true}, {1, true}};
    // The order of the rows matters to the last check: 1 is the final value accepted, so it must
    // be the limit that remains.
    for (const auto& row : rows) {
        EXPECT_EQ(AudioEngine::setMaxAudioInstance(row.value), row.accepted) << row.value;
        if (row.accepted) {
            EXPECT_EQ(AudioEngine::getMaxAudioInstance(), row.value);
        }
    }
    EXPECT_EQ(AudioEngine::getMaxAudioInstance(), 1);
}

TEST_F(AudioAdmission, PauseAllThenResumeAllResumesWhatTheGamePausedToo) {
    const int a = AudioEngine::play2d(tone, true);
    const int b = AudioEngine::play2d(tone, true);
    // Both must be playing first, because pausing has no effect on an instance that is still
    // starting.
    ASSERT_TRUE(waitPlaying(a));
    ASSERT_TRUE(waitPlaying(b));
    // One instance is paused by itself and the other by pauseAll; resumeAll makes no difference
    // between them.
    AudioEngine::pause(a);
    AudioEngine::pauseAll();
    EXPECT_EQ(AudioEngine::getState(a), State::Paused);
    EXPECT_EQ(AudioEngine::getState(b), State::Paused);
    AudioEngine::resumeAll();
    EXPECT_EQ(AudioEngine::getState(a), State::Playing);
    EXPECT_EQ(AudioEngine::getState(b), State::Playing);
}

TEST_F(AudioAdmission, DisablingStopsEverythingAndRefusesStartsAndPreloads) {
    const int id = AudioEngine::play2d(tone, true);
    ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    AudioEngine::setEnabled(false);
    EXPECT_EQ(AudioEngine::getState(id), State::NotFound);
    EXPECT_EQ(AudioEngine::play2d(tone), AudioEngine::INVALID_AUDIO_ID);
    // Collects the answers in order. Nothing is pumped in this test, so a callback that came later
    // through the queue would leave the vector too short.
    std::vector<bool> results;
    AudioEngine::preload(tone, [&](bool ok) { results.push_back(ok); });
    EXPECT_EQ(results, std::vector<bool>{false}); // at once

    AudioEngine::setEnabled(true);
    AudioEngine::preload(folder / "missing.wav", [&](bool ok) { results.push_back(ok); });
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
    // A missing file is refused by play2d itself, before an id is given out.
    EXPECT_EQ(AudioEngine::play2d(folder / "missing.wav"), AudioEngine::INVALID_AUDIO_ID);
}

} // namespace
