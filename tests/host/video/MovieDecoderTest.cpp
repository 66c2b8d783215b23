/*
 * Makes short sound and movie files with the ffmpeg program, joins them so that the channel count
 * changes half way, and decodes the results from memory. The test reads the decoder step by step
 * until it reports the end or an error, adding up the length of the sound it hands out. It needs
 * an ffmpeg on the path with the MP3, MP2 and MPEG-2 encoders.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/video/MovieDecoder.h"
#include "support/TempFolder.h"

namespace {

using host::MovieDecoder;

// The arguments go through the shell as they stand, so callers put file names in single quotes.
// True only when the program exits with 0.
bool ffmpeg(const std::string& arguments) {
    return std::system(("ffmpeg -nostdin -loglevel error -y " + arguments).c_str()) == 0;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// Sound that turns from stereo to mono mid-way, as an MP3 with a cover picture joined from two
// files or a cut MPEG-TS gives it, is resampled in its new layout: the resampler set up for two
// planes read a null second one. Each second of the two reaches the player.
TEST(MovieDecoderTest, SoundThatTurnsFromStereoToMono) {
    testsupport::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string tone = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1";
    const std::string picture = "-f lavfi -i testsrc=size=64x48:rate=10:duration=1";
    // The / binds tighter than the +, so the folder and name become one path before the quotes are
    // put round it.
    ASSERT_TRUE(ffmpeg(tone + " -ac 2 -c:a libmp3lame '" + folder / "stereo.mp3" + "'"));
    ASSERT_TRUE(ffmpeg(tone + " -ac 1 -c:a libmp3lame '" + folder / "mono.mp3" + "'"));
    ASSERT_TRUE(
        ffmpeg("-f lavfi -i testsrc=size=64x64:duration=1 -frames:v 1 '" + folder / "cover.png" + "'"));
    for (const char* channels : {"2", "1"})
        ASSERT_TRUE(ffmpeg(picture + " " + tone + " -ac " + channels + " -c:a mp2 -c:v mpeg2video '" +
                           folder / (std::string("part") + channels + ".ts") + "'"));
    // Stereo comes first in both joins. Plain concatenation works because MP3 and MPEG-TS are
    // streams of self-contained frames or packets with no index over the whole file.
    ASSERT_EQ(std::system(("cat '" + folder / "stereo.mp3" + "' '" + folder / "mono.mp3" + "' > '" +
                           folder / "joined.mp3" + "' && cat '" + folder / "part2.ts" + "' '" +
                           folder / "part1.ts" + "' > '" + folder / "cut.ts" + "'")
                              .c_str()),
              0);
    // Copies the streams without encoding again, which would give the whole sound one layout and
    // lose the change.
    ASSERT_TRUE(ffmpeg("-i '" + folder / "joined.mp3" + "' -i '" + folder / "cover.png" +
                       "' -map 0:a -map 1:v -c copy -disposition:v attached_pic -id3v2_version 3 '" +
                       folder / "covered.mp3" + "'"));

    for (const char* name : {"covered.mp3", "cut.ts"}) {
        SCOPED_TRACE(name);
        MovieDecoder decoder;
        std::string reason;
        ASSERT_TRUE(decoder.openBytes(bytesOf(folder / name), &reason)) << reason;
        ASSERT_TRUE(decoder.hasAudio());
        double seconds = 0.0;
        MovieDecoder::Step step = MovieDecoder::Step::Frame;
        // The step limit keeps a decoder that never reports an end from hanging the test.
        for (int i = 0; i < 10000 && step != MovieDecoder::Step::End && step != MovieDecoder::Step::Error;
             ++i) {
            host::MovieFrame frame;
            host::MovieSamples samples;
            step = decoder.next(&frame, &samples, &reason);
            if (step == MovieDecoder::Step::Samples)
                seconds += samples.seconds();
        }
        EXPECT_EQ(step, MovieDecoder::Step::End) << reason;
        // Two tones of one second each: losing either half would leave about 1.0. The margin
        // allows for the padding encoders add.
        EXPECT_GT(seconds, 1.8);
        EXPECT_LT(seconds, 2.3);
    }
}
