/*
 * Checks the two functions that read sound files into PCM buffers for OpenAL. Most tests write a
 * known signal through libsndfile into a temporary folder, load it back, and compare bytes, size,
 * format and rate with what was written. One loader accepts only data that OpenAL can take nearly
 * as stored, while the other decodes many formats to 16-bit samples. A refusal must return null
 * and leave the caller's output values alone, which the preset values in Loaded make visible.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/AudioFileLoader.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture for each test, so each has its own _dir object and names such as
// "24.wav" can be used in more than one test.
class AudioFileLoaderTest : public ::testing::Test {
protected:
    // Writes frames of a ramp through libsndfile; answers the samples written (interleaved).
    std::vector<short> write(const std::string& name, int format, int channels, int rate, int frames) {
        std::vector<short> samples(static_cast<size_t>(frames * channels));
        // The values stay between -16384 and 16320, so they fit a short: i = 1 gives (37 - 256) *
        // 64 = -14016. The sequence runs on across channels, so neighbouring channels differ and a
        // swap would show.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<short>((static_cast<int>(i) * 37 % 512 - 256) * 64);
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = format;
        SNDFILE* file = sf_open(path(name).c_str(), SFM_WRITE, &info);
        // An ASSERT macro can't be used in a function that returns a value, hence EXPECT followed
        // by an explicit return of no samples.
        EXPECT_NE(file, nullptr) << name << ": " << sf_strerror(nullptr);
        if (!file)
            return {};
        EXPECT_EQ(sf_writef_short(file, samples.data(), frames), frames);
        // Closing completes the header and flushes the data, so it must happen before a loader
        // opens the file.
        sf_close(file);
        return samples;
    }

    std::string path(const std::string& name) const { return _dir / name; }

    testsupport::TempFolder _dir{"gx-audio"};
};

// Owns the buffer a loader returns. It is passed by reference because a copy would free the same
// buffer twice.
struct Loaded {
    void* data = nullptr;
    // The presets are values that no file in these tests produces, so a write by the loader can be
    // noticed.
    std::uint32_t size = 0xDEAD;
    ALenum format = -1;
    ALsizei rate = -1;

    // The buffer must come from malloc or a relative of it. After a refusal the pointer is null,
    // which free ignores.
    ~Loaded() { std::free(data); }
    // Looks at the three output values only; the tests check the null pointer separately.
    bool untouched() const { return size == 0xDEAD && format == -1 && rate == -1; }
};

void loadAsStored(const std::string& path, Loaded& out) {
    out.data = gx::CDReadPcmFromAudioFile(path, &out.size, &out.format, &out.rate);
}

void loadConverted(const std::string& path, Loaded& out) {
    out.data = gx::CDReadPcmFromExtAudioFile(path, &out.size, &out.format, &out.rate);
}

} // namespace

TEST_F(AudioFileLoaderTest, LittleEndianPcmIsTakenAsStored) {
    struct Row {
        const char* name;
        int format;
        int channels;
        ALenum alFormat;
        int bytesPerSample;
    };
    const Row rows[] = {
        {"s16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, AL_FORMAT_STEREO16, 2},
        {"m16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, AL_FORMAT_MONO16, 2},
        {"m8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, AL_FORMAT_MONO8, 1},
        {"s8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, AL_FORMAT_STEREO8, 1},
    };
    for (const Row& row : rows) {
        const std::vector<short> samples = write(row.name, row.format, row.channels, 22050, 1000);
        Loaded pcm;
        loadAsStored(path(row.name), pcm);
        ASSERT_NE(pcm.data, nullptr) << row.name;
        EXPECT_EQ(pcm.format, row.alFormat) << row.name;
        EXPECT_EQ(pcm.rate, 22050) << row.name;
        // Frames times channels times bytes per sample: s16.wav gives 1000 * 2 * 2 = 4000 bytes.
        EXPECT_EQ(pcm.size, 1000u * row.channels * row.bytesPerSample) << row.name;
        const auto* bytes = static_cast<const unsigned char*>(pcm.data);
        if (row.bytesPerSample == 2) {
            // Comparing raw bytes relies on a little-endian host, where shorts in memory have the
            // same layout as the samples in the file.
            EXPECT_EQ(0, std::memcmp(pcm.data, samples.data(), pcm.size)) << row.name;
        } else {
            // Unsigned 8-bit, as OpenAL takes it: the high byte of each sample plus 128.
            for (size_t i = 0; i < samples.size(); ++i)
                ASSERT_EQ(bytes[i], static_cast<unsigned char>((samples[i] >> 8) + 128))
                    << row.name << " " << i;
        }
    }
}

TEST_F(AudioFileLoaderTest, SignedEightBitBecomesUnsigned) {
    // CAF may hold signed 8-bit samples; OpenAL's 8-bit formats are unsigned.
    const std::vector<short> samples =
        write("s8.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_S8 | SF_ENDIAN_LITTLE, 1, 8000, 300);
    Loaded pcm;
    loadAsStored(path("s8.caf"), pcm);
    ASSERT_NE(pcm.data, nullptr);
    EXPECT_EQ(pcm.format, AL_FORMAT_MONO8);
    ASSERT_EQ(pcm.size, 300u);
    const auto* bytes = static_cast<const unsigned char*>(pcm.data);
    // Sample 1 is -14016, whose high byte is -55. The file holds it signed, and it must come out
    // as -55 + 128 = 73.
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(bytes[i], static_cast<unsigned char>((samples[i] >> 8) + 128)) << i;
}

TEST_F(AudioFileLoaderTest, BigEndianDeepManyChannelAndCompressedFilesAreRefusedAsStored) {
    struct Row {
        const char* name;
        int format;
        int channels;
    };
    // The rows depart from the accepted ones in byte order, sample width, channel count,
    // floating-point samples and compression.
    const Row rows[] = {
        {"rifx.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, 1},
        {"be.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2},
        {"24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1},
        {"6ch.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1},
        {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1},
    };
    for (const Row& row : rows) {
        write(row.name, row.format, row.channels, 22050, 500);
        Loaded pcm;
        loadAsStored(path(row.name), pcm);
        EXPECT_EQ(pcm.data, nullptr) << row.name;
        EXPECT_TRUE(pcm.untouched()) << row.name;
    }
    // A file that can't be opened follows the same rule as an unsuitable one.
    Loaded missing;
    loadAsStored(path("missing.wav"), missing);
    EXPECT_EQ(missing.data, nullptr);
    EXPECT_TRUE(missing.untouched());
}

TEST_F(AudioFileLoaderTest, TheDecoderGivesSixteenBitSamplesOfAnyFormat) {
    struct Row {
        const char* name;
        int format;
        int channels;
        int rate;
        // Vorbis does not give back the exact samples, so its bytes are not compared. The 24-bit
        // file does, since 16-bit input fits in it without loss.
        bool lossless;
    };
    const Row rows[] = {
        {"be.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 22050, true},
        {"24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 48000, true},
        {"s.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100, true},
        {"m.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 44100, false},
        {"s.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 32000, false},
    };
    for (const Row& row : rows) {
        const std::vector<short> samples = write(row.name, row.format, row.channels, row.rate, 4410);
        Loaded pcm;
        loadConverted(path(row.name), pcm);
        ASSERT_NE(pcm.data, nullptr) << row.name;
        EXPECT_EQ(pcm.format, row.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16) << row.name;
        EXPECT_EQ(pcm.rate, row.rate) << row.name;
        // The length must be exact for Vorbis too, without padding from the codec: s.ogg gives
        // 4410 * 2 * 2 = 17640 bytes.
        EXPECT_EQ(pcm.size, 4410u * 2 * row.channels) << row.name;
        if (row.lossless) {
            EXPECT_EQ(0, std::memcmp(pcm.data, samples.data(), pcm.size)) << row.name;
        }
    }

    // The decoder changes the sample format but does not mix channels down, so six channels are
    // refused here as well.
    write("6ch.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, 22050, 100);
    Loaded six;
    loadConverted(path("6ch.wav"), six);
    EXPECT_EQ(six.data, nullptr);
    EXPECT_TRUE(six.untouched());

    // The temporary stream is destroyed at the end of this statement, so the text is on disk
    // before the load.
    std::ofstream(path("noise.wav")) << "not a sound file at all";
    Loaded noise;
    loadConverted(path("noise.wav"), noise);
    EXPECT_EQ(noise.data, nullptr);
    EXPECT_TRUE(noise.untouched());
}

TEST_F(AudioFileLoaderTest, AFractionalSampleRateIsTruncated) {
    const std::string file = path("fraction.aiff");
    // AIFF keeps its rate as a floating-point number, while libsndfile's SF_INFO takes an int, so
    // sox has to write this file. Rounding would give 22051.
    const std::string command = "sox -n -r 22050.9 -c 1 -b 16 '" + file + "' synth 0.05 sine 440 2>/dev/null";
    // Any non-zero exit skips the test, whether sox is absent or its run failed.
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "sox is installed by scripts/install-deps.sh";
    Loaded pcm;
    loadConverted(file, pcm);
    ASSERT_NE(pcm.data, nullptr);
    EXPECT_EQ(pcm.rate, 22050);
}
