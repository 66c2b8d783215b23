/*
 * Drives the audio stack through the SimpleAudioEngine facade and then reads the manager, the
 * sound engine, the music player or the host audio session to see what happened below. The fixture
 * records the notifications posted to it, makes a tone file for each test and ends the shared
 * engine afterwards, so no test inherits another's singletons. The audio session plays the outside
 * world: tests set other audio, routes, interruptions and refused activations on it. Loads, retry
 * timers and the end of music are waited for by turning frames with pump and pumpUntil, so a test
 * has to pump before it looks for their results.
 */
#include <gtest/gtest.h>

#include <AL/alc.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/CDAudioManager.h"
#include "audio/CDBufferManager.h"
#include "audio/CDSoundEngine.h"
#include "audio/CDSoundSource.h"
#include "audio/MusicPlayer.h"
#include "audio/OpenALContext.h"
#include "audio/SimpleAudioEngine.h"
#include "base/RefPtr.h"
#include "engine/audio/AudioTestSupport.h"
#include "host/app/NotificationCenter.h"
#include "host/device/AudioSession.h"

using gxsound::CDAudioManager;
using gxsound::CDSoundEngine;
using gxsound::SimpleAudioEngine;
using Category = host::AudioSession::Category;

namespace {

// Holds what the tests share. The base class is set up first and torn down after the engine,
// because the tone is written into its folder and the engine still uses what the base provides.
class SimpleAudio : public audiotest::AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        // Registered before the engine is first used, so the notification posted when the manager
        // is built can be counted. The lambda writes into this fixture, so TearDown has to remove
        // the observer, using the same key, before the fixture goes.
        host::NotificationCenter::defaultCenter().addObserver(
            "", [this](const host::Notification& notification) { posted.push_back(notification.name); },
            this);
        engine = SimpleAudioEngine::getInstance();
        tone = audiotest::makeTone(folder, "tone.wav", 22050, 1, "1");
    }
    void TearDown() override {
        SimpleAudioEngine::end();
        host::NotificationCenter::defaultCenter().removeObserversOf(this);
        // The session is shared by the whole process. Whatever a test may have changed on it is
        // put back here, or the next test would start with, say, other audio still playing.
        host::AudioSession& session = host::AudioSession::shared();
        session.setOtherAudioPlaying(false);
        session.setAudioRoute("Speaker");
        // Cleared before the interruption is ended, so a count left over from a test cannot refuse
        // an activation asked for from here on.
        session.failNextActivations(0);
        session.endInterruption();
        // The mode is set through a static call and so reaches managers built later. It goes back
        // to the one that allows music only while no other audio plays, which the music tests rely
        // on.
        CDAudioManager::configure(CDAudioManager::kEffectsPlusMusicIfNoOtherAudio);
        AudioFixture::TearDown();
        // Catches a context user that a test or the engine left behind. Such a leak would also
        // upset the tests that expect to start from zero users.
        EXPECT_EQ(gx::experimental::OpenALContext::users(), 0);
    }

    // Counts exact matches over the whole test. The list is not cleared when the engine ends, so
    // the count runs on across several engines.
    int count(const std::string& name) const {
        int n = 0;
        for (const std::string& p : posted)
            n += p == name ? 1 : 0;
        return n;
    }
    // A play call can fail in two ways: kNoSound when the file gives no sound, and kNoSource when
    // no source could play it, as during an interruption. A handle counts as an effect only if it
    // is neither.
    bool isEffect(unsigned int handle) const {
        return handle != CDSoundEngine::kNoSound && handle != CDSoundEngine::kNoSource;
    }

    // Not owned. A test that calls SimpleAudioEngine::end() and then goes on must fetch the
    // instance again.
    SimpleAudioEngine* engine = nullptr;
    // Path of a tone one second long, written anew for each test.
    std::string tone;
    std::vector<std::string> posted;
};

// The engine builds the manager and the context only when a call names a file. Calls before that
// must be harmless and must not build anything themselves.
TEST_F(SimpleAudio, NothingBelowIsTouchedBeforeAFileIsNamed) {
    engine->stopBackgroundMusic();
    engine->setEffectsVolume(0.5f);
    engine->stopEffect(3);
    // The 0.5 set above is dropped, not kept for later: with no manager there is nowhere to store
    // it, and the getter answers 0.
    EXPECT_FLOAT_EQ(engine->getEffectsVolume(), 0.0f);
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    EXPECT_FALSE(engine->willPlayBackgroundMusic());
    EXPECT_EQ(gx::experimental::OpenALContext::users(), 0);
    EXPECT_EQ(count(gxsound::kCDN_AudioManagerInitialised), 0);

    // Naming a file is what builds the lower layers: one context user and one notification appear.
    engine->preloadEffect(tone.c_str());
    EXPECT_EQ(gx::experimental::OpenALContext::users(), 1);
    EXPECT_EQ(count(gxsound::kCDN_AudioManagerInitialised), 1);
    EXPECT_EQ(CDAudioManager::sharedManagerState(), CDAudioManager::kInitialised);
    // The volume is clamped.
    for (const auto& [given, kept] : {std::pair<float, float>{1.4f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}}) {
        // Both volumes keep to the range 0 to 1: 1.4 is kept as 1, -1 as 0, and 0.25 goes through
        // unchanged.
        engine->setEffectsVolume(given);
        EXPECT_FLOAT_EQ(engine->getEffectsVolume(), kept) << given;
        engine->setBackgroundMusicVolume(given);
        EXPECT_FLOAT_EQ(engine->getBackgroundMusicVolume(), kept) << given;
    }
    // After end the next file operation builds everything again.
    SimpleAudioEngine::end();
    EXPECT_EQ(gx::experimental::OpenALContext::users(), 0);
    engine = SimpleAudioEngine::getInstance();
    // The last volume set was 0.25, but it went with the old manager, so the fresh engine answers
    // 0 again until a file is named.
    EXPECT_FLOAT_EQ(engine->getEffectsVolume(), 0.0f);
    EXPECT_TRUE(isEffect(engine->playEffect(tone.c_str())));
    // Two in all: one from the preload at the top and one from the play after end.
    EXPECT_EQ(count(gxsound::kCDN_AudioManagerInitialised), 2);
}

TEST_F(SimpleAudio, EffectsShareASoundIdAndBadFilesGiveTheNoSoundHandle) {
    const unsigned int first = engine->playEffect(tone.c_str());
    // The further arguments change how the sound is played, not which buffer it uses, so this call
    // shares the first one's sound id and still gets a handle of its own.
    const unsigned int second = engine->playEffect(tone.c_str(), true, 1.5f, -0.5f, 0.5f);
    ASSERT_TRUE(isEffect(first));
    ASSERT_TRUE(isEffect(second));
    EXPECT_NE(first, second);
    CDSoundEngine* sounds = CDAudioManager::sharedManager()->soundEngine();
    // Two plays of one file filled only id 0; a second buffer would have made id 1 valid.
    EXPECT_TRUE(sounds->validateBufferId(0));
    EXPECT_FALSE(sounds->validateBufferId(1));

    // A missing file and a file that is there but holds no sound end in the same handle, so
    // callers need only one check.
    EXPECT_EQ(engine->playEffect("no-such-file.wav"), CDSoundEngine::kNoSound);
    const std::string text = folder / "text.wav";
    std::ofstream(text) << "not a sound";
    EXPECT_EQ(engine->playEffect(text.c_str()), CDSoundEngine::kNoSound);

    // Unloading stops the sources that play it and frees the id for the next new file.
    engine->unloadEffect(tone.c_str());
    EXPECT_FALSE(sounds->isPlaying(second));
    // Another format and channel count, to show that the freed id does not depend on what was in
    // it before. The new file gets id 0, and id 1 is still unused.
    const std::string other = audiotest::makeTone(folder, "other.ogg", 22050, 2, "0.5");
    ASSERT_TRUE(isEffect(engine->playEffect(other.c_str())));
    EXPECT_TRUE(sounds->validateBufferId(0));
    EXPECT_FALSE(sounds->validateBufferId(1));

    // The unload has already stopped this source. Pausing it now, and then stopping everything,
    // has to go through without harm.
    engine->pauseEffect(second);
    engine->stopAllEffects();
    EXPECT_FALSE(sounds->isPlaying(first));
}

// An effect from a cut Ogg stream: one cut mid-page loads at its real length (it asked for a
// buffer of 4,294,967,294 frames, 17 GB), one cut inside its headers gives no sound.
TEST_F(SimpleAudio, EffectsFromCutOggStreams) {
    for (const audiotest::CutOgg& file : audiotest::makeCutOggs(folder)) {
        SCOPED_TRACE(file.name);
        const unsigned int handle = engine->playEffect(file.path.c_str());
        // Each generated file says whether its cut leaves it readable, and the handle must agree:
        // an effect if it opens, a failure value if not.
        EXPECT_EQ(isEffect(handle), file.opens) << handle;
        // Also called for the files that did not load, so unloading a path that never got a buffer
        // must do nothing.
        engine->unloadEffect(file.path.c_str());
    }
}

TEST_F(SimpleAudio, BuffersLoadInTheBackgroundAndTheEndIsPosted) {
    // Only here to bring the manager and its sound engine into being; the load below goes straight
    // to the sound engine with ids of its own choosing.
    engine->preloadEffect(tone.c_str());
    CDSoundEngine* sounds = CDAudioManager::sharedManager()->soundEngine();
    const std::string other = audiotest::makeTone(folder, "other.wav", 8000, 2, "0.1");
    // Each request pairs a path with the id to fill. The ids are out of order and far apart, and
    // one file is missing, so the run covers a gap, a large id and a failure at once.
    sounds->loadBuffersAsynchronously({{tone, 5}, {other, 70}, {"missing.wav", 6}});
    // Loading happens on the main thread's turns.
    EXPECT_FLOAT_EQ(sounds->asynchLoadProgress(), 0.0f);
    // The end is posted once for the whole batch, even though one of its three files fails.
    ASSERT_TRUE(pumpUntil([&] { return count(gxsound::kCDN_AsynchLoadComplete) == 1; }));
    EXPECT_FLOAT_EQ(sounds->asynchLoadProgress(), 1.0f);
    EXPECT_TRUE(sounds->validateBufferId(5));
    EXPECT_TRUE(sounds->validateBufferId(70));
    // Id 70 needs a table of at least 71 entries. It stands at 80, so it is not cut to the highest
    // id in use.
    EXPECT_EQ(sounds->bufferTotal(), 80);
    // A failure is recorded on its own id and does not keep the other files of the batch from
    // loading.
    EXPECT_EQ(sounds->bufferState(6), CDSoundEngine::kBufferFailed);

    // An engine that ends while its load is under way is not touched by the load.
    sounds->loadBuffersAsynchronously({{tone, 7}, {other, 8}});
    SimpleAudioEngine::end();
    // Ten frames give a load that was left behind time to run. The count stays at the one from the
    // first batch, so the second never reports an end.
    for (int i = 0; i < 10; ++i)
        pump();
    EXPECT_EQ(count(gxsound::kCDN_AsynchLoadComplete), 1);
}

// Ids are handed out from the lowest up, and an id that is released, or whose load failed, is used
// again before a new one is taken.
TEST_F(SimpleAudio, TheBufferManagerRecyclesIdsOfFailedLoads) {
    CDSoundEngine sounds;
    // Works on the engine above it and is declared after it, so it is destroyed first.
    gxsound::CDBufferManager buffers(sounds);
    // With false the call only looks the file up. The tone has not been loaded yet, so the answer
    // is -1.
    EXPECT_EQ(buffers.bufferForFile(tone, false), -1);
    // Here loading is allowed but fails. The tone on the next line still gets id 0, which shows
    // that the failure did not use one up.
    EXPECT_EQ(buffers.bufferForFile(folder / "missing.wav", true), -1);
    EXPECT_EQ(buffers.bufferForFile(tone, true), 0);
    EXPECT_EQ(buffers.bufferForFile(tone, true), 0);
    const std::string other = audiotest::makeTone(folder, "other.wav", 8000, 2, "0.1");
    EXPECT_EQ(buffers.bufferForFile(other, true), 1);
    // The tone was asked for twice, yet one release is enough to free its buffer: requests are not
    // counted.
    buffers.releaseBufferForFile(tone);
    buffers.releaseBufferForFile(tone); // no longer known: nothing
    EXPECT_FALSE(sounds.validateBufferId(0));
    const std::string third = audiotest::makeTone(folder, "third.wav", 8000, 1, "0.1");
    EXPECT_EQ(buffers.bufferForFile(third, true), 0);
    // Released before, the tone is a new file again. Ids 0 and 1 are taken by the third and the
    // other file, so it gets 2.
    EXPECT_EQ(buffers.bufferForFile(tone, true), 2);
}

TEST_F(SimpleAudio, MusicLoopsAndRestartsWhenLoadedAgain) {
    const std::string music = audiotest::makeTone(folder, "music.ogg", 22050, 2, "0.3");
    engine->playBackgroundMusic(music.c_str(), true);
    EXPECT_TRUE(engine->willPlayBackgroundMusic());
    CDAudioManager* manager = CDAudioManager::sharedManager();
    ASSERT_TRUE(
        pumpUntil([&] { return manager->backgroundMusic()->audioSourcePlayer()->currentTime() > 0.1; }));
    // Well past its length it still plays.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    // The wait of 0.7 seconds is more than twice the 0.3 seconds of the file, so music that did
    // not loop would have ended by now.
    pumpUntil([&] { return std::chrono::steady_clock::now() > until; });
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());

    // The position has to be past 0.15 first. Otherwise a reading below 0.1 after the next call
    // would not show that the music started over.
    ASSERT_TRUE(
        pumpUntil([&] { return manager->backgroundMusic()->audioSourcePlayer()->currentTime() > 0.15; }));
    engine->playBackgroundMusic(music.c_str(), true);
    EXPECT_LT(manager->backgroundMusic()->audioSourcePlayer()->currentTime(), 0.1);
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());

    // Resume works after a pause but not after a stop; the lines below hold both sides of that
    // rule.
    engine->pauseBackgroundMusic();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->resumeBackgroundMusic();
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    engine->stopBackgroundMusic();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->resumeBackgroundMusic(); // nothing after a stop
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
}

TEST_F(SimpleAudio, MusicWithoutLoopEndsAndTellsTheListener) {
    const std::string music = audiotest::makeTone(folder, "short.wav", 22050, 1, "0.2");
    // Preloading also creates the manager, so the listener can be set on it before the music
    // starts.
    engine->preloadBackgroundMusic(music.c_str());
    int finished = 0;
    CDAudioManager::sharedManager()->setBackgroundMusicCompletionListener([&] { ++finished; });
    engine->playBackgroundMusic(music.c_str());
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    // Waits for the listener and not for the player to fall silent, so the music is known to have
    // ended by itself.
    ASSERT_TRUE(pumpUntil([&] { return finished == 1; }));
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());

    // A file that cannot be opened leaves the music without a player.
    engine->playBackgroundMusic("missing.mp3");
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    // Rewinding must cope with having no player and must not start anything.
    engine->rewindBackgroundMusic();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
}

TEST_F(SimpleAudio, ModesChooseTheCategoryAndWhetherMusicPlays) {
    struct Case {
        // A plain number, not the enum, so that values outside the known modes can be passed too.
        int mode;
        bool otherAudio;
        Category category;
        bool music;
    };
    // Mode 2 is the one listed with both states of other audio: with none it gives SoloAmbient and
    // music, with some it gives Ambient and no music. Numbers outside the range are accepted as
    // well: 9 ends like mode 0, and -1 gives SoloAmbient with music.
    const Case cases[] = {
        {0, false, Category::Ambient, false},    {1, true, Category::SoloAmbient, true},
        {2, false, Category::SoloAmbient, true}, {2, true, Category::Ambient, false},
        {3, true, Category::Playback, true},     {4, false, Category::PlayAndRecord, true},
        {9, true, Category::Ambient, false},     {-1, false, Category::SoloAmbient, true},
    };
    engine->preloadEffect(tone.c_str());
    CDAudioManager* manager = CDAudioManager::sharedManager();
    for (const Case& c : cases) {
        // Set before the mode, because setMode decides from what the session says at that moment.
        host::AudioSession::shared().setOtherAudioPlaying(c.otherAudio);
        manager->setMode(c.mode);
        EXPECT_EQ(host::AudioSession::shared().category(), c.category) << c.mode << " " << c.otherAudio;
        EXPECT_EQ(manager->willPlayBackgroundMusic(), c.music) << c.mode << " " << c.otherAudio;
    }
}

TEST_F(SimpleAudio, MusicStaysSilentWhileAnotherApplicationPlays) {
    // Set before the first call that names a file, so the manager already finds the other
    // application playing when it is built.
    host::AudioSession::shared().setOtherAudioPlaying(true);
    const std::string music = audiotest::makeTone(folder, "music.wav", 22050, 1, "1");
    engine->playBackgroundMusic(music.c_str(), true);
    EXPECT_EQ(host::AudioSession::shared().category(), Category::Ambient);
    CDAudioManager* manager = CDAudioManager::sharedManager();
    // The file is opened and kept ready but not started, which is why the state is loaded and not
    // playing.
    EXPECT_EQ(manager->backgroundMusic()->state(), gxsound::CDLongAudioSource::kLoaded);
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->pauseBackgroundMusic();
    // A resume must not become a way round the mode: the music never played, so there is nothing
    // to take up again.
    engine->resumeBackgroundMusic();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    // Effects still play.
    EXPECT_TRUE(isEffect(engine->playEffect(tone.c_str())));
}

TEST_F(SimpleAudio, AnInterruptionDetachesTheContextAndRetriesActivationOnATimer) {
    engine->preloadEffect(tone.c_str());
    host::AudioSession& session = host::AudioSession::shared();
    ASSERT_NE(alcGetCurrentContext(), nullptr);
    session.beginInterruption();
    // The context is detached for the length of the interruption, not destroyed; the same one is
    // current again further down.
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(session.isActive());

    // The session refuses three activations: the end of the interruption returns at once
    // and the frames retry every half second.
    session.failNextActivations(3);
    session.endInterruption();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    pump(); // the frame that arms the timer
    // Ending the interruption used up the first refusal, and these two half seconds use up the
    // second and third. The try after them is the first to be accepted, so the context returns on
    // the third half second and not before.
    pump(0.5f);
    pump(0.5f);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    pump(0.5f);
    EXPECT_EQ(alcGetCurrentContext(), gx::experimental::OpenALContext::get());
    EXPECT_TRUE(session.isActive());
    EXPECT_TRUE(isEffect(engine->playEffect(tone.c_str())));

    // A session that never comes back: after the last retry the context is attached anyway.
    session.beginInterruption();
    session.failNextActivations(100);
    session.endInterruption();
    pump();
    // Stops one retry short of the limit, where the context must still be detached. The next half
    // second is the last retry, so the two checks pin down the exact number.
    for (int i = 0; i < CDAudioManager::kActivationRetries - 1; ++i)
        pump(0.5f);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    pump(0.5f);
    EXPECT_EQ(alcGetCurrentContext(), gx::experimental::OpenALContext::get());
    // Attaching the context did not need the session: it is current again although every
    // activation was refused.
    EXPECT_FALSE(session.isActive());
}

TEST_F(SimpleAudio, AnEffectPlayedWhileInterruptedBringsTheContextBack) {
    engine->preloadEffect(tone.c_str());
    host::AudioSession::shared().beginInterruption();
    ASSERT_EQ(alcGetCurrentContext(), nullptr);
    // The effect that finds the context gone is itself lost. It returns kNoSource and posts the
    // notification, but it also ends the interrupted state, so the next call plays.
    EXPECT_EQ(engine->playEffect(tone.c_str()), CDSoundEngine::kNoSource);
    EXPECT_EQ(count(gxsound::kCDN_BadAlContext), 1);
    EXPECT_EQ(alcGetCurrentContext(), gx::experimental::OpenALContext::get());
    EXPECT_FALSE(CDAudioManager::sharedManager()->interrupted());
    EXPECT_TRUE(isEffect(engine->playEffect(tone.c_str())));
}

TEST_F(SimpleAudio, TheManagerReadsTheSessionAtStartUp) {
    host::AudioSession& session = host::AudioSession::shared();
    // Must come before the preload, since the manager takes its start-up reading when it is built.
    session.setOtherAudioPlaying(true);
    engine->preloadEffect(tone.c_str());
    CDAudioManager* manager = CDAudioManager::sharedManager();
    EXPECT_TRUE(manager->audioWasPlayingAtStartup());
    // What it found at start-up stays, whatever the session says later.
    session.setOtherAudioPlaying(false);
    EXPECT_TRUE(manager->audioWasPlayingAtStartup());
    EXPECT_FALSE(manager->isOtherAudioPlaying());

    for (const auto& [route, muted] :
         {std::pair<const char*, bool>{"Speaker", false}, {"Headphone", false}, {"", true}}) {
        // The manager stays the same through all routes, so the answer has to come from the
        // session's present route and not from a value stored at start-up.
        session.setAudioRoute(route);
        EXPECT_EQ(manager->isDeviceMuted(), muted) << '"' << route << '"';
    }

    SimpleAudioEngine::end();
    engine = SimpleAudioEngine::getInstance();
    engine->preloadEffect(tone.c_str());
    // The new manager takes its own reading, and by now no other audio is playing.
    EXPECT_FALSE(CDAudioManager::sharedManager()->audioWasPlayingAtStartup());
}

TEST_F(SimpleAudio, ASoundSourceForAFileIsHeldOutOfTheEffects) {
    EXPECT_EQ(engine->soundSourceForFile("no-such-file.wav"), nullptr);
    // The caller owns the source, and the source it holds stays reserved for as long as the object
    // lives.
    std::unique_ptr<gxsound::CDSoundSource> held = engine->soundSourceForFile(tone.c_str());
    ASSERT_NE(held, nullptr);
    // The missing file above used up no id, so the tone gets the first one.
    EXPECT_EQ(held->soundId(), 0);
    EXPECT_FLOAT_EQ(held->durationInSeconds(), 1.0f);
    EXPECT_TRUE(held->play());
    // The effects go round every other source and never take the held one.
    CDSoundEngine* sounds = CDAudioManager::sharedManager()->soundEngine();
    // As many plays as there are sources in all, one more than are free to take. The round
    // therefore comes past the held source at least once and has to skip it.
    for (int i = 0; i < sounds->sourceTotal(); ++i)
        EXPECT_NE(engine->playEffect(tone.c_str()), held->sourceName());
    EXPECT_TRUE(held->isPlaying());
    // Released, it takes its turn again.
    const ALuint name = held->sourceName();
    // The name was copied first because the object that knows it is gone after this.
    held.reset();
    bool taken = false;
    // A full round of plays is enough for the released source to come up once, wherever the round
    // stands now.
    for (int i = 0; i < sounds->sourceTotal(); ++i)
        taken = taken || engine->playEffect(tone.c_str()) == name;
    EXPECT_TRUE(taken);
}

TEST_F(SimpleAudio, MusicPausedByAnInterruptionPlaysOnWhenItEnds) {
    // Five seconds long, so the position cannot reach the end and wrap round while it is being
    // compared.
    const std::string music = audiotest::makeTone(folder, "music.ogg", 22050, 2, "5");
    engine->playBackgroundMusic(music.c_str(), true);
    CDAudioManager* manager = CDAudioManager::sharedManager();
    gxsound::MusicPlayer* player = manager->backgroundMusic()->audioSourcePlayer();
    // Far enough in that a restart from zero would fall clearly below the position noted next.
    ASSERT_TRUE(pumpUntil([&] { return player->currentTime() > 0.3; }));

    host::AudioSession& session = host::AudioSession::shared();
    const double before = player->currentTime();
    session.beginInterruption();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    // The pause of 0.4 seconds is longer than the 0.3 allowed further down, so a position that ran
    // on during the interruption would be caught.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    pumpUntil([&] { return std::chrono::steady_clock::now() > until; });

    session.endInterruption();
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    // On from where it was paused: not from the start, and not run on during the call.
    const double after = player->currentTime();
    EXPECT_GE(after, before - 0.01);
    EXPECT_LT(after, before + 0.3);
    // The player must really move on, not just say that it is playing.
    ASSERT_TRUE(pumpUntil([&] { return player->currentTime() > after + 0.1; }));
}

TEST_F(SimpleAudio, AfterAnInterruptionOnlyTheMusicChannelWaitsForTheMode) {
    const std::string music = audiotest::makeTone(folder, "music.ogg", 22050, 2, "5");
    engine->playBackgroundMusic(music.c_str(), true);
    CDAudioManager* manager = CDAudioManager::sharedManager();
    // Loaded on channel 1 through the manager, beside the background music. It is played directly,
    // so the engine's music calls do not touch it.
    gxsound::CDLongAudioSource* second = manager->audioSourceLoad(music, 1);
    ASSERT_NE(second, nullptr);
    second->play();
    // Both must really be running before the interruption, since only what was playing then can be
    // resumed.
    ASSERT_TRUE(pumpUntil([&] {
        return manager->backgroundMusic()->audioSourcePlayer()->currentTime() > 0.1 &&
               second->audioSourcePlayer()->currentTime() > 0.1;
    }));

    // Another application starts playing during the call; the mode then keeps music off.
    host::AudioSession& session = host::AudioSession::shared();
    session.beginInterruption();
    EXPECT_FALSE(second->isPlaying());
    session.setOtherAudioPlaying(true);
    manager->setMode(CDAudioManager::kEffectsPlusMusicIfNoOtherAudio);
    ASSERT_FALSE(manager->willPlayBackgroundMusic());
    session.endInterruption();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    // The mode holds back the background music alone; the other channel was paused by the
    // interruption and plays on after it.
    EXPECT_TRUE(second->isPlaying());

    // An interruption that begins while nothing plays has nothing to resume.
    second->stop();
    session.beginInterruption();
    session.endInterruption();
    EXPECT_FALSE(second->isPlaying());
}

} // namespace

namespace {

// The Director given another scheduler (as a script's director:setScheduler does) while the
// old one goes on being stepped.
gx::RefPtr<gx::Scheduler> swapScheduler(gx::Director* director) {
    // Takes a reference before the swap, so the old scheduler outlives the director's hold on it
    // and can still be stepped.
    gx::RefPtr<gx::Scheduler> old(director->getScheduler());
    // The temporary takes over the new scheduler's first reference and drops it at the end of this
    // statement; from then on the director's own reference keeps it alive.
    director->setScheduler(gx::RefPtr<gx::Scheduler>::adopt(new gx::Scheduler()).get());
    return old;
}

} // namespace

// The audio timers stay with the scheduler they were put on: the activation retry and a
// music player's wait for its starting instance are taken off there when their owner goes,
// and the old scheduler, stepped on, reaches neither.
TEST_F(SimpleAudio, AudioTimersAreTakenOffTheSchedulerTheyWerePutOn) {
    engine->preloadEffect(tone.c_str());
    host::AudioSession& session = host::AudioSession::shared();
    session.beginInterruption();
    session.failNextActivations(100);
    session.endInterruption();
    // Gives the pending retry a frame on the old scheduler before the swap.
    pump();
    gx::RefPtr<gx::Scheduler> old = swapScheduler(director);
    SimpleAudioEngine::end();
    // Each step is as long as the retry interval, so a retry left behind on the old scheduler
    // would fire and reach a manager that is gone.
    for (int i = 0; i < 3; ++i)
        old->update(0.5f);
    session.failNextActivations(0);
    session.endInterruption();

    // Made without the engine, to test the player's own timer apart from the manager's.
    std::unique_ptr<gxsound::MusicPlayer> player = gxsound::MusicPlayer::create(tone);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->play());
    // Asked while the instance starts: the position waits on a timer.
    player->setCurrentTime(0.1);
    // Swaps again while the wait is pending. The player's timer sits on the scheduler returned
    // here, and the first old one is let go.
    old = swapScheduler(director);
    player.reset();
    // Stepped twice, as a timer can spend its first frame on being armed.
    old->update(0.016f);
    old->update(0.016f);
}
