/*
 * Runs CDSoundEngine, and the held sources, fader and interrupt groups that act on it, through
 * OpenAL Soft's null output, so real sources play with nothing audible. A test loads bytes into a
 * numbered buffer, plays that number through a source group, and checks the handle it gets back or
 * the gain and playing state that follow. The fixture builds a new engine for each test and
 * afterwards expects the shared OpenAL context to have no users left. The interpolator test is
 * plain arithmetic and needs no engine.
 */
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "audio/CDAudioInterruptTargetGroup.h"
#include "audio/CDFloatInterpolator.h"
#include "audio/CDPropertyModifier.h"
#include "audio/CDSoundEngine.h"
#include "audio/CDSoundSource.h"
#include "audio/OpenALContext.h"
#include "host/app/NotificationCenter.h"

using gxsound::CDSoundEngine;

namespace {

class SoundEngineTest : public ::testing::Test {
protected:
    // The driver variable has to be set before the engine opens a device. A failed assertion here
    // keeps the test body from running, so the tests need not check the engine again.
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        engine.reset(new CDSoundEngine());
        ASSERT_TRUE(engine->functioning());
        // The tests divide the sources into groups of fixed sizes, so a device that gave fewer
        // would make them fail for a misleading reason.
        ASSERT_EQ(engine->sourceTotal(), CDSoundEngine::kSourceLimit);
    }
    void TearDown() override {
        // The engine holds a use of the context, so it goes before the count is read. Sources held
        // by a test's local variables are already gone, since the body returns before TearDown
        // runs.
        engine.reset();
        EXPECT_EQ(gx::experimental::OpenALContext::users(), 0);
    }

    // One second of 16-bit stereo silence at 44100 Hz: long enough to still play while
    // a test looks.
    bool loadSecond(int soundId) {
        return engine->loadBufferFromData(soundId, second.data(), AL_FORMAT_STEREO16,
                                          static_cast<ALsizei>(second.size()), 44100);
    }

    // 44100 frames of 2 channels at 2 bytes each. The vector fills with zeros, which is silence in
    // signed 16-bit samples.
    std::vector<char> second = std::vector<char>(44100 * 4);
    std::unique_ptr<CDSoundEngine> engine;
};

// The table starts at 64 entries and grows in steps of 16 until the id is a valid index. Id 64
// needs 80 entries; id 100 does not fit in 96, so it gets 112.
TEST_F(SoundEngineTest, TheBufferTableGrowsByWholeIncrementsToTakeAnId) {
    EXPECT_EQ(engine->bufferTotal(), 64);
    ASSERT_TRUE(loadSecond(63));
    EXPECT_EQ(engine->bufferTotal(), 64);
    ASSERT_TRUE(loadSecond(64));
    EXPECT_EQ(engine->bufferTotal(), 80);
    ASSERT_TRUE(loadSecond(100));
    EXPECT_EQ(engine->bufferTotal(), 112);
    EXPECT_FALSE(loadSecond(-1));
    // No data: the id is marked failed and the table still grows to hold it.
    EXPECT_FALSE(engine->loadBufferFromData(120, nullptr, AL_FORMAT_MONO16, 0, 44100));
    // Index 120 lies past 112 entries, so one more step gives 128 even though the load itself
    // failed.
    EXPECT_EQ(engine->bufferTotal(), 128);
    EXPECT_EQ(engine->bufferState(120), CDSoundEngine::kBufferFailed);
    // A loaded id loads again in place.
    EXPECT_TRUE(loadSecond(100));
    EXPECT_EQ(engine->bufferTotal(), 112 + 16);
}

// Duration is bytes / (channels * bytes per sample * rate): 44100 bytes of 16-bit stereo are 44100
// / (2 * 2 * 44100) = 0.25 s.
TEST_F(SoundEngineTest, DurationFollowsTheFormat) {
    struct Case {
        ALenum format;
        ALsizei bytes;
        float seconds;
    };
    const Case cases[] = {
        {AL_FORMAT_MONO8, 44100, 1.0f},       {AL_FORMAT_MONO16, 44100 * 2, 1.0f},
        {AL_FORMAT_STEREO8, 44100 * 2, 1.0f}, {AL_FORMAT_STEREO16, 44100 * 4, 1.0f},
        {AL_FORMAT_STEREO16, 44100, 0.25f},
    };
    int soundId = 0;
    for (const Case& c : cases) {
        std::vector<char> data(static_cast<size_t>(c.bytes));
        ASSERT_TRUE(engine->loadBufferFromData(soundId, data.data(), c.format, c.bytes, 44100));
        EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(soundId), c.seconds) << c.format;
        EXPECT_EQ(engine->bufferSizeInBytes(soundId), c.bytes);
        ++soundId;
    }
    // The loop leaves soundId at 5, one past the last loaded id but still inside the table, so
    // this covers an empty entry; -3 covers an id outside it.
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(soundId), -1.0f);
    EXPECT_EQ(engine->bufferFrequencyInHertz(soundId), -1);
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(-3), -1.0f);
    ASSERT_TRUE(engine->unloadBuffer(0));
    EXPECT_FALSE(engine->validateBufferId(0));
    EXPECT_FALSE(engine->unloadBuffer(5000));
}

// kNoSound means the request itself was refused: bad id, bad group, or something disabled.
// kNoSource is a different answer, for a valid request that finds no source to play on.
TEST_F(SoundEngineTest, RefusedPlaysAnswerTheNoSoundHandle) {
    ASSERT_TRUE(loadSecond(0));
    // Two groups make 2 the first index past the group table.
    engine->defineSourceGroups({4, 4});
    engine->setSourceGroupEnabled(1, false);
    struct Case {
        int soundId;
        int group;
        const char* what;
    };
    const Case cases[] = {
        {1, 0, "an id never loaded"}, {-1, 0, "a negative id"},         {5000, 0, "an id past the table"},
        {0, -1, "a negative group"},  {0, 2, "a group past the table"}, {0, 1, "a disabled group"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine->playSound(c.soundId, c.group, 1, 0, 1, false), CDSoundEngine::kNoSound) << c.what;
    EXPECT_FALSE(engine->sourceGroupEnabled(1));
    EXPECT_FALSE(engine->sourceGroupEnabled(7));
    engine->setSourceGroupEnabled(7, true); // ignored

    engine->setEnabled(false);
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), CDSoundEngine::kNoSound);
    // The same call that was just refused now plays, so the engine switch alone was holding it
    // back.
    engine->setEnabled(true);
    const ALuint source = engine->playSound(0, 0, 1, 0, 1, false);
    EXPECT_NE(source, CDSoundEngine::kNoSound);
    EXPECT_NE(source, CDSoundEngine::kNoSource);
    EXPECT_TRUE(engine->isPlaying(source));
}

// Plays walk round the group's sources, so a handle can be taken over by a later sound once the
// walk comes back to it.
TEST_F(SoundEngineTest, AGroupHandsOutItsSourcesInTurn) {
    ASSERT_TRUE(loadSecond(0));
    engine->defineSourceGroups({4, 28});
    std::vector<ALuint> sources;
    for (int i = 0; i < 4; ++i)
        sources.push_back(engine->playSound(0, 0, 1, 0, 1, false));
    for (int i = 0; i < 4; ++i) {
        // Compares each source with those before it, so all four must differ.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(sources[i], sources[j]);
        EXPECT_TRUE(engine->isPlaying(sources[i]));
    }
    // Interruptible: the fifth sound takes the first source back, cutting its sound.
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), sources[0]);
    // Non-interruptible: while all four play there is no source for a fifth.
    engine->setSourceGroupNonInterruptible(0, true);
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), CDSoundEngine::kNoSource);
    // Freeing the third source shows that the search passes over sources still playing instead of
    // giving up at the first busy one.
    engine->stopSound(sources[2]);
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), sources[2]);
    // Group 1's sources are others.
    const ALuint other = engine->playSound(0, 1, 1, 0, 1, false);
    for (ALuint source : sources)
        EXPECT_NE(other, source);
    engine->stopSourceGroup(0);
    for (ALuint source : sources)
        EXPECT_FALSE(engine->isPlaying(source));
    EXPECT_TRUE(engine->isPlaying(other));
}

TEST_F(SoundEngineTest, AHeldSoundSourceStaysOutOfTheRotation) {
    ASSERT_TRUE(loadSecond(0));
    ASSERT_TRUE(loadSecond(1));
    engine->defineSourceGroups({2});
    std::unique_ptr<gxsound::CDSoundSource> held = engine->soundSourceForSound(1, 0);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->soundId(), 1);
    EXPECT_FLOAT_EQ(held->durationInSeconds(), 1.0f);
    EXPECT_TRUE(held->play());
    // With one of the two sources held, a plain rotation would reach it by the second play; three
    // plays must all land on the other.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(engine->playSound(0, 0, 1, 0, 1, false), held->sourceName());
    EXPECT_TRUE(held->isPlaying());
    // With both sources held there is none left.
    std::unique_ptr<gxsound::CDSoundSource> second = engine->soundSourceForSound(0, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(engine->soundSourceForSound(0, 0), nullptr);
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), CDSoundEngine::kNoSource);
    // The name is read first because the object is gone after the reset.
    const ALuint heldName = held->sourceName();
    held.reset();
    // The other source is still held by second, so the released one is the only possible answer.
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), heldName);
    // Unloading a sound stops the sources playing it.
    EXPECT_TRUE(engine->unloadBuffer(0));
    EXPECT_FALSE(engine->isPlaying(heldName));
}

// While muted, the listener gain is 0 but masterGain() still answers the stored value, which
// unmuting puts back. A gain set during the mute is stored too and must not become audible early.
TEST_F(SoundEngineTest, MutingKeepsTheMasterGainForUnmuting) {
    engine->setMasterGain(0.6f);
    engine->setMute(true);
    // Starts at -1 so that a query that writes nothing cannot pass for silence.
    ALfloat listener = -1.0f;
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.6f);
    engine->setMute(false);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.6f);
    engine->setMute(true);
    engine->setMasterGain(0.3f);
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.0f);
    engine->setMute(false);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.3f);
    EXPECT_TRUE(engine->getGainWorks());
}

TEST_F(SoundEngineTest, APlayWithoutACurrentContextIsReported) {
    ASSERT_TRUE(loadSecond(0));
    int posted = 0;
    // The callback captures a local by reference, so the observer has to be removed before the
    // test returns.
    host::NotificationCenter::defaultCenter().addObserver(
        gxsound::kCDN_BadAlContext, [&](const host::Notification&) { ++posted; }, this);
    alcMakeContextCurrent(nullptr);
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), CDSoundEngine::kNoSource);
    EXPECT_EQ(posted, 1);
    // OpenAL calls act on the current context, so it is put back for the next play and for the
    // engine's teardown.
    alcMakeContextCurrent(gx::experimental::OpenALContext::get());
    EXPECT_NE(engine->playSound(0, 0, 1, 0, 1, false), CDSoundEngine::kNoSource);
    EXPECT_EQ(posted, 1);
    host::NotificationCenter::defaultCenter().removeObserversOf(this);
}

TEST(FloatInterpolator, CurvesMeetTheirPoints) {
    using gxsound::CDFloatInterpolator;
    struct Case {
        int type;
        float start, end, t, expected;
    };
    // Linear: 2 + 0.25 * (4 - 2) = 2.5. S-curve 3t^2 - 2t^3 at 0.25: 0.1875 - 0.03125 = 0.15625.
    // Rising exponential 2^(10(t - 1)) - 0.001 would give about -0.00002 at 0, outside the
    // tolerance, so t = 0 must answer the start value itself. An unknown type stays at the start
    // until t reaches 1. Past 1 the end value holds: the raw S-curve at t = 2 is -4, which would
    // give -5 instead of 5.
    const Case cases[] = {
        {CDFloatInterpolator::kLinear, 2.0f, 4.0f, 0.25f, 2.5f},
        {CDFloatInterpolator::kSCurve, 0.0f, 1.0f, 0.5f, 0.5f},
        {CDFloatInterpolator::kSCurve, 0.0f, 1.0f, 0.25f, 0.15625f},
        {CDFloatInterpolator::kExponential, 0.0f, 1.0f, 0.0f, 0.0f},
        {CDFloatInterpolator::kExponential, 0.0f, 1.0f, 0.5f, 0.03125f - 0.001f},
        {CDFloatInterpolator::kExponential, 1.0f, 0.0f, 0.5f, 0.03125f}, // falling: 1 - (1 - 2^-5)
        {7, 0.0f, 1.0f, 0.5f, 0.0f},
        {7, 0.0f, 1.0f, 1.0f, 1.0f},
        {CDFloatInterpolator::kSCurve, 3.0f, 5.0f, 2.0f, 5.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CDFloatInterpolator(c.type, c.start, c.end).interpolate(c.t), c.expected, 1e-6f)
            << c.type << " at " << c.t;
}

TEST_F(SoundEngineTest, AFaderMovesTheMasterGainAndStopsAtTheEnd) {
    ASSERT_TRUE(loadSecond(0));
    const ALuint source = engine->playSound(0, 0, 1, 0, 1, true);
    gxsound::CDSoundEngineFader fader(*engine, gxsound::CDFloatInterpolator::kLinear, 1.0f, 0.0f);
    fader.stopTargetWhenComplete = true;
    fader.modify(0.25f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.75f);
    EXPECT_TRUE(engine->isPlaying(source));
    // A new end value keeps the original start: halfway from 1 to 0.5 is 0.75. The old end would
    // give 0.5 here, and starting from the present gain would give 0.625.
    fader.setEndValue(0.5f);
    fader.modify(0.5f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.75f);
    // The stop belongs to completion at t = 1, not to reaching silence: the gain ends at 0.5 and
    // the sound is still cut.
    fader.modify(1.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    EXPECT_FALSE(engine->isPlaying(source));
}

TEST_F(SoundEngineTest, AnInterruptGroupMutesAndDisablesItsTargetsTogether) {
    ASSERT_TRUE(loadSecond(0));
    // No groups are defined here; a new engine already has a group 0 to take a source from.
    std::unique_ptr<gxsound::CDSoundSource> held = engine->soundSourceForSound(0, 0);
    ASSERT_NE(held, nullptr);
    held->setGain(0.8f);
    engine->setMasterGain(0.6f);

    // Declared after held, so both groups are destroyed before the source they were given a
    // pointer to.
    gxsound::CDAudioInterruptTargetGroup group;
    gxsound::CDAudioInterruptTargetGroup inner;
    group.setMute(true);
    // A new target takes the group's values at once.
    group.addAudioInterruptTarget(engine.get());
    EXPECT_TRUE(engine->mute());
    ALfloat listener = -1.0f;
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.0f);
    // The source joins inner first, so when inner joins the muted group the mute has to pass down
    // through it.
    inner.addAudioInterruptTarget(held.get());
    group.addAudioInterruptTarget(&inner);
    EXPECT_TRUE(held->mute());

    group.setMute(false);
    EXPECT_FALSE(engine->mute());
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.6f);
    EXPECT_FLOAT_EQ(held->gain(), 0.8f);

    // Disabling reaches every target, nested ones included: their sounds stop.
    const ALuint playing = engine->playSound(0, 0, 1, 0, 1, true);
    ASSERT_TRUE(held->play());
    group.setEnabled(false);
    EXPECT_FALSE(engine->enabled());
    EXPECT_FALSE(held->enabled());
    EXPECT_FALSE(engine->isPlaying(playing));
    EXPECT_FALSE(held->isPlaying());
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), CDSoundEngine::kNoSound);

    // A removed target keeps what it has and hears no more from the group.
    group.removeAudioInterruptTarget(&inner);
    // The engine is still a target and comes back. The held source is reachable only through
    // inner, which has left, so it stays disabled and refuses to play.
    group.setEnabled(true);
    EXPECT_TRUE(engine->enabled());
    EXPECT_FALSE(held->enabled());
    EXPECT_FALSE(held->play());
    inner.removeAudioInterruptTarget(held.get());
}

} // namespace
