#include <gtest/gtest.h>

#include <AL/alc.h>

#include <atomic>
#include <cstring>
#include <future>
#include <memory>
#include <vector>

#include "audio/AudioCache.h"
#include "audio/AudioDecoder.h"
#include "audio/AudioEngineThreadPool.h"
#include "engine/audio/AudioTestSupport.h"

using gx::experimental::AudioCache;
using gx::experimental::AudioDecoder;
using gx::experimental::AudioEngineThreadPool;

namespace {

// Caches decoded on the calling thread into a current OpenAL context of the null device.
class AudioCacheTest : public audiotest::AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        device = alcOpenDevice(nullptr);
        ASSERT_NE(device, nullptr);
        context = alcCreateContext(device, nullptr);
        alcMakeContextCurrent(context);
    }
    void TearDown() override {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
        AudioFixture::TearDown();
    }

    std::unique_ptr<AudioCache> decode(const std::string& path) {
        std::unique_ptr<AudioCache> cache(new AudioCache(director->getScheduler()));
        cache->setFullPath(path);
        testing::internal::CaptureStdout();
        AudioCache::runTask(cache.get(), cache->getId(), cache->flags());
        decodeOutput = testing::internal::GetCapturedStdout();
        return cache;
    }

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::string decodeOutput;
};

// Up to 1 MiB of PCM a file is held whole; one frame more and only its first 0.3 s is
// kept, in three buffers of 0.1 s that hold the file's first frames in order.
TEST_F(AudioCacheTest, OneMebibyteOfPcmIsTheLimitOfWholeDecoding) {
    const std::string whole = audiotest::makeTone(folder, "whole.wav", 44100, 1, "524288s");
    const std::string streamed = audiotest::makeTone(folder, "streamed.wav", 44100, 1, "524289s");

    std::unique_ptr<AudioCache> cache = decode(whole);
    EXPECT_EQ(cache->getState(), AudioCache::State::READY);
    EXPECT_EQ(cache->_queBufferFrames, 0u);
    EXPECT_EQ(cache->_totalFrames, 524288u);
    EXPECT_EQ(cache->_framesRead, 524288u);
    EXPECT_EQ(cache->_format, AL_FORMAT_MONO16);
    EXPECT_FLOAT_EQ(cache->_duration, 524288.0f / 44100.0f);
    EXPECT_TRUE(alIsBuffer(cache->_alBufferId));

    cache = decode(streamed);
    EXPECT_EQ(cache->getState(), AudioCache::State::READY);
    ASSERT_EQ(cache->_queBufferFrames, 4410u);
    EXPECT_EQ(cache->_alBufferId, AudioCache::INVALID_AL_BUFFER_ID);
    AudioDecoder decoder;
    ASSERT_TRUE(decoder.open(streamed.c_str()));
    std::vector<char> first(3 * 4410 * 2);
    ASSERT_EQ(decoder.read(3 * 4410, first.data()), 3u * 4410);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cache->_queBufferSize[i], 4410 * 2);
        EXPECT_EQ(std::memcmp(cache->_queBuffers[i], first.data() + i * 4410 * 2, 4410 * 2), 0) << i;
    }
}

// The whole buffer holds exactly the decoder's samples, whatever the container.
TEST_F(AudioCacheTest, WholeFilesHoldTheDecodedSamples) {
    for (const char* name : {"stereo22.wav", "stereo22.ogg", "mono.mp3"}) {
        SCOPED_TRACE(name);
        const bool stereo = std::strncmp(name, "stereo", 6) == 0;
        const std::string path =
            audiotest::makeTone(folder, name, stereo ? 22050 : 44100, stereo ? 2 : 1, "0.7");
        std::unique_ptr<AudioCache> cache = decode(path);
        ASSERT_EQ(cache->getState(), AudioCache::State::READY) << decodeOutput;
        EXPECT_EQ(cache->_format, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16);
        ALint size = 0;
        alGetBufferi(cache->_alBufferId, AL_SIZE, &size);
        EXPECT_EQ(static_cast<std::uint32_t>(size), cache->_totalFrames * (stereo ? 4u : 2u));

        AudioDecoder decoder;
        ASSERT_TRUE(decoder.open(path.c_str()));
        std::vector<char> expected(cache->_totalFrames * decoder.getBytesPerFrame());
        decoder.readFixedFrames(cache->_totalFrames, expected.data());
        EXPECT_EQ(std::memcmp(cache->_pcmData, expected.data(), expected.size()), 0);
    }
}

TEST_F(AudioCacheTest, AThreeChannelFileFailsAndSaysSo) {
    const std::string path = audiotest::makeTone(folder, "three.wav", 44100, 3, "0.1");
    std::unique_ptr<AudioCache> cache = decode(path);
    EXPECT_EQ(cache->getState(), AudioCache::State::FAILED);
    EXPECT_NE(decodeOutput.find("E/AudioDecoder (72): (fileFormat.mChannelsPerFrame > 2) failed, message: "
                                "Unsupported Format, channel count is greater than stereo!\n"),
              std::string::npos)
        << decodeOutput;
    EXPECT_TRUE(cache->isLoadingFinished());
}

// Callbacks added after decoding settled run at once; those added before wait: play
// callbacks run on the decoding thread, load callbacks on the main thread.
TEST_F(AudioCacheTest, CallbacksRunWhenDecodingSettles) {
    const std::string good = audiotest::makeTone(folder, "good.wav", 8000, 1, "0.2");
    const std::string bad = audiotest::makeTone(folder, "bad.wav", 8000, 3, "0.2");
    for (const std::string& path : {good, bad}) {
        SCOPED_TRACE(path);
        const bool expected = path == good;
        std::unique_ptr<AudioCache> cache(new AudioCache(director->getScheduler()));
        cache->setFullPath(path);
        int played = 0;
        std::vector<bool> loaded;
        cache->addPlayCallback([&] { ++played; });
        cache->addLoadCallback([&](bool ok) { loaded.push_back(ok); });
        EXPECT_EQ(played, 0);

        testing::internal::CaptureStdout();
        std::thread worker([&] { AudioCache::runTask(cache.get(), cache->getId(), cache->flags()); });
        worker.join();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(played, 1);
        EXPECT_TRUE(loaded.empty()); // waits for the main thread
        pump();
        EXPECT_EQ(loaded, std::vector<bool>{expected});

        cache->addPlayCallback([&] { ++played; });
        cache->addLoadCallback([&](bool ok) { loaded.push_back(ok); });
        EXPECT_EQ(played, 2);
        EXPECT_EQ(loaded, (std::vector<bool>{expected, expected}));
    }
}

// A cache gone before its task ran: the task does nothing, no callback of it runs, and
// the destructor does not wait for a task that a busy or ended pool may never run.
TEST_F(AudioCacheTest, DestroyingACacheNeverWaitsForAQueuedTask) {
    const std::string path = audiotest::makeTone(folder, "tone.wav", 8000, 1, "0.2");
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> loadCalled{false};
    {
        AudioEngineThreadPool pool(1);
        pool.addTask([released] { released.wait(); }); // the only worker is busy

        auto cache = std::make_unique<AudioCache>(director->getScheduler());
        cache->setFullPath(path);
        cache->addLoadCallback([&](bool) { loadCalled = true; });
        AudioCache* raw = cache.get();
        const unsigned int id = cache->getId();
        auto flags = cache->flags();
        pool.addTask([raw, id, flags] { AudioCache::runTask(raw, id, flags); });
        cache.reset(); // would hang here if it waited for the busy worker
        release.set_value();
    } // the pool runs the stale task, which finds the cache claimed

    // A task dropped at pool shutdown never runs: its cache goes without waiting.
    auto cache = std::make_unique<AudioCache>(director->getScheduler());
    cache->setFullPath(path);
    {
        AudioEngineThreadPool pool(1);
        pool.addTask([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
        AudioCache* raw = cache.get();
        const unsigned int id = cache->getId();
        auto flags = cache->flags();
        pool.addTask([raw, id, flags] { AudioCache::runTask(raw, id, flags); });
    }
    EXPECT_EQ(cache->getState(), AudioCache::State::INITIAL);
    cache.reset();
    for (int i = 0; i < 3; ++i)
        pump();
    EXPECT_FALSE(loadCalled);
}

} // namespace
