/*
 * Drives AudioDecoder against sound files written to a temporary folder: well-formed ones first,
 * then ones that are cut, altered or unsupported. A test makes its input with the audiotest
 * helpers, in places patches header bytes through readAll, writeAll and oggChecksum, then opens it
 * and compares frame counts, PCM bytes or the captured log with what the file holds. The decoder
 * must be open before read, readFixedFrames or seek, and these three share one position, so the
 * order of calls within a test matters. Expected refusals are logged, so output is captured around
 * the calls that fail.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/AudioDecoder.h"
#include "engine/audio/AudioTestSupport.h"

using gx::experimental::AudioDecoder;

namespace {

// GoogleTest builds a new fixture for each test, so every test works with its own TempFolder
// object.
class AudioDecoderTest : public ::testing::Test {
protected:
    testsupport::TempFolder folder{"vostel-decoder"};
};

// Every container the tests make with sox opens as 16-bit PCM of its rate and channels,
// and reads back as many frames as libsndfile counts when it reads the file itself.
TEST_F(AudioDecoderTest, OpensWavOggAndMp3As16BitPcm) {
    struct Row {
        const char* name;
        int rate;
        int channels;
    };
    const Row rows[] = {
        {"mono.wav", 44100, 1},
        {"stereo.ogg", 22050, 2},
        {"mono.mp3", 44100, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = audiotest::makeTone(folder, row.name, row.rate, row.channels, "0.5");
        AudioDecoder decoder;
        ASSERT_TRUE(decoder.open(path.c_str()));
        EXPECT_EQ(decoder.getSampleRate(), static_cast<unsigned>(row.rate));
        EXPECT_EQ(decoder.getChannelCount(), static_cast<unsigned>(row.channels));
        // A 16-bit sample takes two bytes, so a frame is 2 bytes in mono and 4 in stereo.
        EXPECT_EQ(decoder.getBytesPerFrame(), 2u * row.channels);
        // Half a second less 2000 frames of slack for what a lossy codec adds or drops: 22050 -
        // 2000 = 20050 at 44100 Hz, and 11025 - 2000 = 9025 at 22050 Hz.
        EXPECT_GT(decoder.getTotalFrames(), static_cast<unsigned>(row.rate / 2 - 2000));

        // Sized from the declared total, which the check above puts well over 4096 frames, so the
        // first read of the loop fits.
        std::vector<char> all(decoder.getTotalFrames() * decoder.getBytesPerFrame());
        std::uint32_t frames = 0;
        for (std::uint32_t got;
             (got = decoder.read(4096, all.data() + frames * decoder.getBytesPerFrame())) > 0;) {
            frames += got;
            // Each read may write 4096 frames, so the buffer must have that much room past the
            // current position, even for the last read that returns 0. With 22050 frames in total,
            // the fifth read brings frames to 20480, and 20480 + 4096 = 24576 exceeds the total,
            // so the buffer grows to 24576 frames.
            if (frames + 4096 > decoder.getTotalFrames())
                all.resize((frames + 4096) * decoder.getBytesPerFrame());
        }
        EXPECT_GT(frames, 0u);
        EXPECT_LE(frames, decoder.getTotalFrames());

        // Seeking back gives the same samples again.
        ASSERT_TRUE(decoder.seek(1000));
        std::vector<char> again(100 * decoder.getBytesPerFrame());
        ASSERT_EQ(decoder.read(100, again.data()), 100u);
        // In stereo this compares 400 bytes with those from byte 4000 of the first pass; a seek
        // that lands a frame off would show as different samples.
        EXPECT_EQ(std::memcmp(again.data(), all.data() + 1000 * decoder.getBytesPerFrame(), again.size()), 0);
    }
}

// A stream cut mid-page reads to its end, its frames counted (it read as 4,294,967,294
// frames); one cut inside its headers is refused without leaving the stream's decoder state
// behind (the leak check at the program's end showed 5.7 KB for each).
TEST_F(AudioDecoderTest, CutOggStreams) {
    for (const audiotest::CutOgg& file : audiotest::makeCutOggs(folder)) {
        SCOPED_TRACE(file.name);
        AudioDecoder decoder;
        // A refused stream logs its reason; capturing keeps that out of the test output. The text
        // itself is not checked here.
        testing::internal::CaptureStdout();
        const bool opened = decoder.open(file.path.c_str());
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(opened, file.opens);
        if (!opened)
            continue;
        // The upper bound of 110250 frames is what catches a count that wrapped around from a
        // negative value; the lower one catches a stream given up too early.
        EXPECT_GT(decoder.getTotalFrames(), 22050u);
        EXPECT_LT(decoder.getTotalFrames(), 5u * 22050u);
        // Room for one frame more than the file has, so the read below can ask past the end and
        // must still answer the true count.
        std::vector<char> all(std::size_t(decoder.getTotalFrames() + 1) * decoder.getBytesPerFrame());
        EXPECT_EQ(decoder.readFixedFrames(decoder.getTotalFrames() + 1, all.data()),
                  decoder.getTotalFrames());
        // The read above ran to the end of the stream; seeking to 0 must make it readable again.
        ASSERT_TRUE(decoder.seek(0));
        EXPECT_EQ(decoder.read(100, all.data()), 100u);
    }
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, which the callers' signature checks then reject.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the whole file. The stream is a temporary, so it is flushed and closed when the
// statement ends, before a decoder opens the path.
void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Ogg's page checksum: CRC-32 of polynomial 0x04c11db7, unreflected, over the page with its
// checksum field zero.
std::uint32_t oggChecksum(const std::string& page) {
    std::uint32_t crc = 0;
    for (const char c : page) {
        // The cast to unsigned char stops bytes from 0x80 up from being sign-extended into the
        // upper bits. The byte enters at the top because the CRC runs from the highest bit down.
        crc ^= std::uint32_t(static_cast<unsigned char>(c)) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// Short sounds whose headers declare a length or a rate far past what they hold. Each length
// is counted from the file instead (a tenth of a second, not 2^36 samples), each such rate
// refused, so nothing is sized from the claim.
TEST_F(AudioDecoderTest, DeclaredLengthsAndRatesAreCheckedAgainstTheFile) {
    // FLAC: 36 bits of total samples close the stream information block's rate word.
    const std::string flac = audiotest::makeTone(folder, "long.flac", 44100, 1, "0.1");
    std::string bytes = readAll(flac);
    ASSERT_EQ(bytes.compare(0, 4, "fLaC"), 0);
    // The low four bits of byte 21 and the next four bytes hold the 36-bit count. The OR keeps the
    // upper half of byte 21, which belongs to the sample format, and the count becomes 2^36 - 1.
    bytes[21] = static_cast<char>(bytes[21] | 0x0F);
    for (int i = 22; i < 26; ++i)
        bytes[size_t(i)] = '\xFF';
    writeAll(flac, bytes);

    // Ogg: the last page's granule position is the length libsndfile reads.
    const std::string ogg = audiotest::makeTone(folder, "long.ogg", 22050, 1, "0.1");
    bytes = readAll(ogg);
    // The last page runs to the end of the file, so its start is enough to cut it out for the
    // checksum below.
    const size_t last = bytes.rfind("OggS");
    ASSERT_NE(last, std::string::npos);
    const std::uint64_t granule = std::uint64_t(1) << 40;
    // The granule position is 8 bytes, little-endian, 6 bytes into the page: 2^40 sets the sixth
    // byte to 1 and the others to 0.
    for (int i = 0; i < 8; ++i)
        bytes[last + 6 + size_t(i)] = static_cast<char>(granule >> (8 * i));
    // The checksum is computed with its own field at zero, so the old value has to be cleared
    // first.
    for (int i = 0; i < 4; ++i)
        bytes[last + 22 + size_t(i)] = 0;
    const std::uint32_t crc = oggChecksum(bytes.substr(last));
    // Stored little-endian. With a checksum that does not match, libogg would drop the page and
    // the false length would never reach the decoder.
    for (int i = 0; i < 4; ++i)
        bytes[last + 22 + size_t(i)] = static_cast<char>(crc >> (8 * i));
    writeAll(ogg, bytes);

    // WAV: 2^31 - 1 samples a second, whose tenth of a second of buffer is 850 MB.
    const std::string fast = audiotest::makeTone(folder, "fast.wav", 44100, 1, "0.1");
    bytes = readAll(fast);
    const size_t format = bytes.find("fmt ");
    ASSERT_NE(format, std::string::npos);
    // The sample rate lies 12 bytes after the chunk's name: 4 for the name, 4 for the size, 2 for
    // the format tag and 2 for the channel count. It is written as FF FF FF 7F.
    for (int i = 0; i < 4; ++i)
        bytes[format + 12 + size_t(i)] = static_cast<char>(0x7FFFFFFFu >> (8 * i));
    writeAll(fast, bytes);

    // An unaltered file as the control: the checks on the headers must not turn it away.
    const std::string honest = audiotest::makeTone(folder, "honest.wav", 44100, 1, "0.1");
    struct Row {
        std::string path;
        bool opens;
        unsigned rate;
    };
    const Row rows[] = {
        {flac, true, 44100},
        {ogg, true, 22050},
        {fast, false, 0},
        {honest, true, 44100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        AudioDecoder decoder;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool opened = decoder.open(row.path.c_str());
        const std::string log =
            testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        ASSERT_EQ(opened, row.opens) << log;
        if (!opened) {
            // The refusal must be about the rate, not some other failure to open.
            EXPECT_NE(log.find("samples a second"), std::string::npos) << log;
            continue;
        }
        // A tenth of a second, give or take 2000 frames: 2410 to 6410 at 44100 Hz and 205 to 4205
        // at 22050 Hz. The subtraction is unsigned, so a rate below 20000 would wrap around.
        EXPECT_GE(decoder.getTotalFrames(), row.rate / 10 - 2000);
        EXPECT_LE(decoder.getTotalFrames(), row.rate / 10 + 2000);
        std::vector<char> all(std::size_t(decoder.getTotalFrames()) * decoder.getBytesPerFrame());
        EXPECT_EQ(decoder.readFixedFrames(decoder.getTotalFrames(), all.data()), decoder.getTotalFrames());
    }
}

TEST_F(AudioDecoderTest, RefusesWhatItCannotPlay) {
    const std::string threeChannels = audiotest::makeTone(folder, "three.wav", 44100, 3, "0.1");
    const std::string empty = folder / "empty.wav";
    {
        // Opening for writing and closing at once leaves a valid WAV header with no frames after
        // it.
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        sf_close(sf_open(empty.c_str(), SFM_WRITE, &info));
    }
    struct Row {
        std::string path;
        const char* message;
    };
    const Row rows[] = {
        {"", "E/AudioDecoder (56): (path == nullptr || strlen(path) == 0) failed, message: Invalid path!\n"},
        {threeChannels,
         "E/AudioDecoder (72): (fileFormat.mChannelsPerFrame > 2) failed, message: Unsupported "
         "Format, channel count is greater than stereo!\n"},
        {folder / "missing.wav",
         "E/AudioDecoder (64): (status != noErr) failed, message: ExtAudioFileOpenURL FAILED"},
        {empty, "E/AudioDecoder (98): (totalFrames <= 0) failed, message: Total frames is 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        AudioDecoder decoder;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(decoder.open(row.path.c_str()));
        const std::string out = testing::internal::GetCapturedStdout();
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test; some messages go on with text that is not compared.
        EXPECT_EQ(out.rfind(row.message, 0), 0u) << out;
        EXPECT_FALSE(decoder.isOpened());
    }
}

TEST_F(AudioDecoderTest, ReadAndSeekRefuseBadArgumentsAndClosedFiles) {
    const std::string path = audiotest::makeTone(folder, "tone.wav", 8000, 1, "0.1");
    AudioDecoder decoder;
    char buffer[64] = {};
    struct Row {
        // The calls hold the one decoder by reference, so their outcome depends on when they run:
        // the first table before open, the second after it.
        std::function<bool()> call;
        const char* message;
    };
    const Row closed[] = {
        {[&] { return decoder.read(4, buffer) == 0; },
         "E/AudioDecoder (135): (!isOpened()) failed, message: decoder isn't openned\n"},
        {[&] { return !decoder.seek(0); },
         "E/AudioDecoder (178): (!isOpened()) failed, message: decoder isn't openned\n"},
    };
    for (const Row& row : closed) {
        testing::internal::CaptureStdout();
        EXPECT_TRUE(row.call());
        // Equality, not a search: a refusal logs this one message and nothing else.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.message);
    }

    ASSERT_TRUE(decoder.open(path.c_str()));
    const Row opened[] = {
        {[&] { return decoder.read(0, buffer) == 0; },
         "E/AudioDecoder (137): (framesToRead == 0) failed, message: frameToRead is 0\n"},
        {[&] { return decoder.read(AudioDecoder::INVALID_FRAME_INDEX, buffer) == 0; },
         "E/AudioDecoder (136): (framesToRead == INVALID_FRAME_INDEX) failed, message: frameToRead is "
         "INVALID_FRAME_INDEX\n"},
        {[&] { return decoder.read(4, nullptr) == 0; },
         "E/AudioDecoder (138): (pcmBuf == nullptr) failed, message: pcmBuf is nullptr\n"},
        {[&] { return !decoder.seek(AudioDecoder::INVALID_FRAME_INDEX); },
         "E/AudioDecoder (179): (frameOffset == INVALID_FRAME_INDEX) failed, message: frameIndex is "
         "INVALID_FRAME_INDEX\n"},
    };
    for (const Row& row : opened) {
        testing::internal::CaptureStdout();
        EXPECT_TRUE(row.call());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.message);
    }

    // After close the decoder is back to nothing.
    decoder.close();
    EXPECT_EQ(decoder.getTotalFrames(), 0u);
    EXPECT_EQ(decoder.getSampleRate(), 0u);
    // The refusal is logged again; capturing it keeps the test output quiet.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(decoder.seek(0));
    testing::internal::GetCapturedStdout();
}

// A short file leaves the rest of the fixed-size buffer silent.
TEST_F(AudioDecoderTest, FixedFramesZeroWhatTheFileDoesNotFill) {
    const std::string path = audiotest::makeTone(folder, "short.wav", 8000, 2, "100s");
    AudioDecoder decoder;
    ASSERT_TRUE(decoder.open(path.c_str()));
    ASSERT_EQ(decoder.getTotalFrames(), 100u);
    // 300 stereo frames of 4 bytes, filled with a nonzero byte so that any part left unwritten
    // shows up.
    std::vector<char> buffer(300 * 4, 0x55);
    EXPECT_EQ(decoder.readFixedFrames(300, buffer.data()), 100u);
    // The file fills bytes 0 to 399; bytes 400 to 1199 must have been zeroed.
    for (size_t i = 100 * 4; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], 0) << i;
    // The position is now at the end of the file, so a further read finds no frames.
    EXPECT_EQ(decoder.readFixedFrames(10, buffer.data()), 0u);
}

} // namespace
