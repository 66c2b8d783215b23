#pragma once

// Movie clips made at test time by the ffmpeg program from its generated sources: a test
// pattern (testsrc, which prints its running time) and a sine tone.

#include <cstdlib>
#include <string>

namespace testsupport {

struct MovieClip {
    int width = 320;
    int height = 240;
    int rate = 10;
    double seconds = 2.0;
    bool sound = true;
    // The container by extension: ".mp4" (MPEG-4 part 2 and AAC), ".avi" or ".nut".
    std::string extension = ".mp4";
    // Extra video codec options, such as "-c:v rawvideo -pix_fmt gray".
    std::string videoCodec = "-c:v mpeg4 -q:v 2";
};

// Writes the clip to path; false when ffmpeg failed.
inline bool makeMovieClip(const std::string& path, const MovieClip& clip = MovieClip()) {
    const std::string duration = std::to_string(clip.seconds);
    std::string command =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=" + std::to_string(clip.width) + "x" +
        std::to_string(clip.height) + ":rate=" + std::to_string(clip.rate) + ":duration=" + duration;
    if (clip.sound)
        command += " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + duration + " -c:a aac";
    // One encoding thread and bit-exact output: the same clip on every run.
    command += " -threads 1 -fflags +bitexact -flags +bitexact " + clip.videoCodec + " '" + path + "'";
    return std::system(command.c_str()) == 0;
}

// The clip's picture at the time, decoded by ffmpeg itself, as a PNG at pngPath.
inline bool extractMoviePicture(const std::string& clipPath, double seconds, const std::string& pngPath) {
    const std::string command = "ffmpeg -nostdin -loglevel error -y -ss " + std::to_string(seconds) +
                                " -i '" + clipPath + "' -frames:v 1 '" + pngPath + "'";
    return std::system(command.c_str()) == 0;
}

} // namespace testsupport
